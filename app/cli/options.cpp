#include "options.h"

#include "pool.h"
#include "standardoptions.h"
#include "texts.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace cli {
namespace {

using texts::Fill;
using texts::Translate;

constexpr const char* kProgram = "quavrel-thumbnails";

enum LongOnly { kDpi = 256, kUpdate, kManifest };

// A plain decimal number: digits with at most one full stop, at least one digit. The value is then read by the
// size boxes' own rule, so "12.5" means here what it means typed into the wizard.
bool IsPlainNumber(std::string_view text) {
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

std::optional<MeasurementUnit> UnitFromOption(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::pair<std::string_view, MeasurementUnit> kShort[] = {
        {"px", MeasurementUnit::Pixels},      {"tw", MeasurementUnit::Twips},       {"in", MeasurementUnit::Inches},
        {"cm", MeasurementUnit::Centimeters}, {"mm", MeasurementUnit::Millimeters},
    };
    for (const auto& [name, unit] : kShort)
        if (lower == name)
            return unit;
    for (MeasurementUnit unit : AllUnits()) {
        std::string display(DisplayName(unit));
        std::transform(display.begin(), display.end(), display.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (lower == display)
            return unit;
    }
    return std::nullopt;
}

Parsed Usage(std::string message) {
    Parsed p;
    p.kind = Parsed::UsageError;
    p.error = std::move(message);
    return p;
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// What the options say before they are checked against each other.
struct Given {
    std::optional<std::string> width, height, scale;
    MeasurementUnit unit = MeasurementUnit::Pixels;
    bool help = false, version = false, quiet = false, verbose = false;
};

// How one option was read: not one of this family; read; or with a value that is wrong, and why.
struct Read {
    bool taken = false;
    std::optional<std::string> error;
};
Read Taken() {
    return Read{true, std::nullopt};
}
Read Wrong(std::string error) {
    return Read{true, std::move(error)};
}

const option kLong[] = {
    {"scale", required_argument, nullptr, 's'},
    {"width", required_argument, nullptr, 'W'},
    {"height", required_argument, nullptr, 'H'},
    {"unit", required_argument, nullptr, 'u'},
    {"keep-proportions", no_argument, nullptr, 'k'},
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"dpi", required_argument, nullptr, kDpi},
    {"recursive", no_argument, nullptr, 'r'},
    {"update", no_argument, nullptr, kUpdate},
    {"files-from", required_argument, nullptr, 'T'},
    {"null", no_argument, nullptr, '0'},
    {"manifest", required_argument, nullptr, kManifest},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The size: --scale, --width, --height, --unit, --keep-proportions and --dpi.
Read SizeOption(int c, const std::string& value, Given& given, Options& o) {
    switch (c) {
    case 's':
        given.scale = value;
        return Taken();
    case 'W':
        given.width = value;
        return Taken();
    case 'H':
        given.height = value;
        return Taken();
    case 'u':
        if (const auto u = UnitFromOption(value)) {
            given.unit = *u;
            return Taken();
        }
        //: The unit names are the values the option takes: they stay in English.
        return Wrong(Fill(Translate("quavrel-thumbnails",
                                    "invalid unit %1: choose pixels, twips, inches, centimeters or millimeters"),
                          {Quoted(value)}));
    case 'k':
        o.keepProportions = true;
        return Taken();
    case kDpi: {
        const double dpi = IsPlainNumber(value) ? LeadingNumber(value) : 0;
        if (!(dpi >= 1 && dpi <= 9600))
            return Wrong(
                Fill(Translate("quavrel-thumbnails", "invalid resolution %1: give dots per inch from 1 to 9600"),
                     {Quoted(value)}));
        o.dpi = dpi;
        return Taken();
    }
    }
    return {};
}

// Where the thumbnails go and how the run goes: --output, --jobs, --manifest, --quiet and --verbose.
Read OutputOption(int c, const std::string& value, Given& given, Options& o) {
    switch (c) {
    case 'o':
        if (value.empty())
            return Wrong(Translate("quavrel-thumbnails", "the output folder is empty"));
        o.output = value;
        return Taken();
    case 'j': {
        const bool digits = !value.empty() && value.size() <= 4 &&
                            std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        const int jobs = digits ? std::stoi(value) : 0;
        // As many as the pool starts: more would be read N at a time for fewer.
        if (jobs < 1 || jobs > decoding::Pool::kMostWorkers)
            return Wrong(
                Fill(Translate("quavrel-thumbnails", "invalid number of jobs %1: give a whole number from 1 to %2"),
                     {Quoted(value), std::to_string(decoding::Pool::kMostWorkers)}));
        o.jobs = jobs;
        return Taken();
    }
    case kManifest:
        if (value.empty())
            return Wrong(Translate("quavrel-thumbnails", "the manifest's name is empty"));
        o.manifest = value;
        return Taken();
    case 'q':
        given.quiet = true;
        return Taken();
    case 'v':
        given.verbose = true;
        return Taken();
    }
    return {};
}

// Which pictures: --recursive, --update, --files-from and --null.
Read PicturesOption(int c, const std::string& value, Options& o) {
    switch (c) {
    case 'r':
        o.recursive = true;
        return Taken();
    case kUpdate:
        o.update = true;
        return Taken();
    case 'T':
        if (value.empty())
            return Wrong(Translate("quavrel-thumbnails", "the list of pictures is empty"));
        o.filesFrom = value;
        return Taken();
    case '0':
        o.nullSeparated = true;
        return Taken();
    }
    return {};
}

// --help and --version.
Read InformationOption(int c, Given& given) {
    switch (c) {
    case 'h':
        given.help = true;
        return Taken();
    case 'V':
        given.version = true;
        return Taken();
    }
    return {};
}

// Reads the options in turn (getopt_long on `args`, the program's name first and a null last) until the first wrong
// one; gives why it is wrong ("" when getopt has said so), or nullopt when all were read. optind then points at the
// first argument that is not an option.
std::optional<std::string> ReadOptions(std::vector<char*>& args, Given& given, Options& o) {
    optind = 0; // a full restart of getopt's scan, so the reader can be called more than once
    opterr = 1;
    for (;;) {
        const int c = getopt_long(int(args.size()) - 1, args.data(), "s:W:H:u:ko:j:rT:0qvhV", kLong, nullptr);
        if (c == -1)
            return std::nullopt;
        const std::string value = optarg ? optarg : "";
        Read read = SizeOption(c, value, given, o);
        if (!read.taken)
            read = OutputOption(c, value, given, o);
        if (!read.taken)
            read = PicturesOption(c, value, o);
        if (!read.taken)
            read = InformationOption(c, given);
        if (!read.taken) // getopt has said what is wrong
            return std::string();
        if (read.error)
            return read.error;
    }
}

// The options that cannot go together, and how much is printed.
std::optional<std::string> CheckVerbosity(const Given& given, Options& o) {
    if (given.quiet && given.verbose)
        return Translate("quavrel-thumbnails", "--quiet and --verbose cannot be used together");
    if (o.nullSeparated && !o.filesFrom)
        return Translate("quavrel-thumbnails", "--null is for the names of --files-from");
    if (given.verbose && o.manifest == "-")
        return Translate("quavrel-thumbnails",
                         "--manifest=- and --verbose cannot be used together: both write to standard output");
    o.verbosity = given.quiet ? Verbosity::Quiet : given.verbose ? Verbosity::Verbose : Verbosity::Normal;
    return std::nullopt;
}

// --scale: a whole percentage, with or without its sign.
std::optional<std::string> CheckScale(const std::string& scale, Options& o) {
    std::string text = scale;
    if (!text.empty() && text.back() == '%')
        text.pop_back();
    const bool digits = !text.empty() && text.size() <= 3 &&
                        std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    const int percent = digits ? std::stoi(text) : 0;
    if (percent < 1 || percent > 100)
        return Fill(Translate("quavrel-thumbnails", "invalid percentage %1: give a whole number from 1 to 100"),
                    {Quoted(scale)});
    o.scalePercent = percent;
    return std::nullopt;
}

// --width and --height, in the unit given, as whole twips.
std::optional<std::string> CheckWidthAndHeight(const Given& given, Options& o) {
    if (!given.width || !given.height)
        return Translate("quavrel-thumbnails", "give both --width and --height");
    const TwipsPerPixel tpp = o.twipsPerPixel();
    // Converted as the size boxes convert what is typed into them.
    const auto toTwips = [&](const std::string& text, SizeAxis axis) -> std::optional<int32_t> {
        if (!IsPlainNumber(text))
            return std::nullopt;
        const auto twips = UnitToTwips(LeadingNumber(text), given.unit, axis, tpp);
        return twips && *twips > 0 ? twips : std::nullopt;
    };
    const auto w = toTwips(*given.width, SizeAxis::Width);
    if (!w)
        return Fill(Translate("quavrel-thumbnails", "invalid width %1: give a number above 0 (at least one "
                                                    "twip, at most 2147483647 twips)"),
                    {Quoted(*given.width)});
    const auto h = toTwips(*given.height, SizeAxis::Height);
    if (!h)
        return Fill(Translate("quavrel-thumbnails", "invalid height %1: give a number above 0 (at least one "
                                                    "twip, at most 2147483647 twips)"),
                    {Quoted(*given.height)});
    o.widthTwips = *w;
    o.heightTwips = *h;
    return std::nullopt;
}

// The size: a percentage, or a width and a height.
std::optional<std::string> CheckSize(const Given& given, Options& o) {
    if (given.scale && (given.width || given.height || o.keepProportions))
        return Translate("quavrel-thumbnails", "--scale cannot be used with --width, --height or --keep-proportions");
    if (given.scale)
        return CheckScale(*given.scale, o);
    if (given.width || given.height)
        return CheckWidthAndHeight(given, o);
    return Translate("quavrel-thumbnails", "no size given: use --scale, or --width and --height");
}

} // namespace

TwipsPerPixel Options::twipsPerPixel() const {
    // As the screen gives it to the wizard: 1440 / dpi in single precision, 15 at 96 dpi.
    const auto tpp = float(1440.0 / dpi);
    return TwipsPerPixel{tpp, tpp};
}

Parsed ParseArguments(int argc, char** argv) {
    // getopt names the program by argv[0] in its messages; they name it as the user calls it.
    std::vector<char*> args(argv, argv + argc);
    std::string name = kProgram;
    if (args.empty())
        args.push_back(name.data());
    else
        args[0] = name.data();
    args.push_back(nullptr);

    Parsed parsed;
    Options& o = parsed.options;
    Given given;
    if (const auto wrong = ReadOptions(args, given, o))
        return Usage(*wrong);
    if (given.help || given.version) {
        parsed.kind = given.help ? Parsed::Help : Parsed::Version;
        return parsed;
    }
    for (int i = optind; i < int(args.size()) - 1; ++i)
        o.inputs.emplace_back(args[size_t(i)]);
    if (const auto wrong = CheckVerbosity(given, o))
        return Usage(*wrong);
    if (const auto wrong = CheckSize(given, o))
        return Usage(*wrong);
    if (o.inputs.empty() && !o.filesFrom)
        return Usage(Translate("quavrel-thumbnails", "no pictures given"));
    return parsed;
}

SizeInputs InputsFor(const Options& o, int32_t pictureWidth, int32_t pictureHeight) {
    if (o.scalePercent && *o.scalePercent < 100) {
        // The wizard reads the first two characters of its list entry ("50%"); for 1 to 99 the entry "P%" is read
        // as P, and the fraction P / 100 is formed first, as the wizard forms it.
        return SizeInputs{pictureWidth,      pictureHeight, true, std::to_string(*o.scalePercent) + "%", 0, 0,
                          o.twipsPerPixel(), false};
    }
    if (o.scalePercent) {
        // "100%" would be read as its first two characters, 10. The whole part of the picture's size times 1 is the
        // size itself: given by hand at one twip per pixel, the canvas takes exactly that.
        return SizeInputs{pictureWidth,  pictureHeight,       false, "", pictureWidth,
                          pictureHeight, TwipsPerPixel{1, 1}, false};
    }
    return SizeInputs{pictureWidth,      pictureHeight,    false, "", o.widthTwips, o.heightTwips,
                      o.twipsPerPixel(), o.keepProportions};
}

std::string HelpText() {
    //: A page of text: its lines may be wrapped anew within 80 columns, keeping its blank lines. The options, the
    //: unit names, the file kinds, the status words and the examples stay as they are.
    return Translate("quavrel-thumbnails", R"(Usage: quavrel-thumbnails [OPTION]... PICTURE|FOLDER...
  or:  quavrel-thumbnails [OPTION]... --files-from=LIST [PICTURE|FOLDER]...
Make a thumbnail of each PICTURE, and of each picture in each FOLDER, as 24-bit
BMP files named thumbnail_NAME.bmp (NAME: the picture's name less its
extension), the way the Quavrel Thumbnailer wizard makes them from the same
choices.

A FOLDER stands for its pictures of the five kinds, by their extensions .jpg,
.jpeg, .jpe, .jfif, .bmp, .dib, .gif, .ico and .wmf (letter case ignored,
hidden files left out), in the wizard's order; files of the thumbnails' names
in the destination are left out. A PICTURE named on its own is read whatever
its name.

Size (one of the two is needed):
  -s, --scale=P            P percent of each picture (a whole number, 1 to 100)
  -W, --width=W            the thumbnails' width, in the unit of --unit
  -H, --height=H           the thumbnails' height, in the unit of --unit
  -u, --unit=UNIT          pixels (the default), twips, inches, centimeters or
                             millimeters (px, tw, in, cm, mm)
  -k, --keep-proportions   fit each picture inside W x H with its own proportions
      --dpi=D              dots per inch that join pixels and the other units
                             and that the BMP files record (default 96)

Pictures:
  -r, --recursive          walk the folders' sub-folders too (not links to
                             folders); each thumbnail goes to its picture's
                             path below the folder, below DIR
  -T, --files-from=LIST    read more pictures and folders from LIST, one a line
                             (-: standard input)
  -0, --null               the names in LIST are separated by NUL bytes, as
                             find -print0 writes them
      --update             keep a thumbnail that is newer than its picture and
                             has the size these settings give it

Output:
  -o, --output=DIR         write the thumbnails into DIR, made when missing
                             (default: the current folder)
  -j, --jobs=N             read N pictures at a time, each in a helper process
                             (default: one per core; never more helpers
                             than there are pictures)
      --manifest=FILE      write a line for each picture to FILE (-: standard
                             output) as the run goes: picture, thumbnail,
                             status (written, skipped or failed), width,
                             height and reason, separated by tabs
  -q, --quiet              print nothing but failures
  -v, --verbose            print a line for each thumbnail written or kept
  -h, --help               show this help and exit
  -V, --version            show the version and exit

Two pictures that would get the same thumbnail are both refused, and neither
replaces the other; a picture whose thumbnail would replace another picture of
the run is refused too. A thumbnail of the same name from an earlier run is
replaced (or kept, with --update). On a terminal a progress line is shown on
standard error. Each picture that fails is named there with the reason.

Exit status:
  0    every thumbnail was written or kept
  1    some picture failed (all the others were tried), a folder held no
         pictures, or the destination or the output could not be written
  2    the command line is wrong
  130  interrupted (Ctrl+C): the pictures in progress were finished, no
         partial file is left

Examples:
  quavrel-thumbnails --scale 25 --output thumbs ~/Pictures
  quavrel-thumbnails -s 25 --recursive --update -o ~/thumbs ~/Pictures
  find ~/Pictures -name '*.jpg' -newer stamp -print0 |
    quavrel-thumbnails -s 25 --null --files-from=- -o thumbs
  quavrel-thumbnails -W 64 -H 64 -k -o icons logo.bmp
  quavrel-thumbnails --width 3 --height 2 --unit cm --dpi 300 photo.jpg
)");
}

std::string VersionText() {
    return standardoptions::VersionText(kProgram, QUAVREL_VERSION);
}

} // namespace cli
