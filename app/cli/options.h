// The command line of quavrel-thumbnails: its options, read the GNU way, and the wizard's size inputs they make.
#pragma once

#include "thumbnail_rules.h"
#include "units.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
    // Percentage mode: P % of each picture, 1 to 100. Otherwise the size given by hand, in whole twips as the size
    // boxes store it.
    std::optional<int> scalePercent;
    int32_t widthTwips = 0, heightTwips = 0;
    bool keepProportions = false;
    double dpi = 96;
    std::string output = "."; // the bytes given, as for every path here
    int jobs = 0;             // 0: one worker per core
    Verbosity verbosity = Verbosity::Normal;
    std::vector<std::string> inputs;      // paths of pictures and folders, as given
    bool recursive = false;               // folders are walked down, each thumbnail at its picture's path below them
    bool update = false;                  // a thumbnail newer than its picture and of the size chosen is kept
    std::optional<std::string> filesFrom; // more paths, one a line ("-": standard input)
    bool nullSeparated = false;           // ... separated by NUL bytes instead
    std::optional<std::string> manifest;  // a line for each picture ("-": standard output)

    TwipsPerPixel twipsPerPixel() const;
};

struct Parsed {
    enum Kind { Run, Help, Version, UsageError } kind = Run;
    Options options;
    std::string error; // for UsageError: one line, without the program's name
};

// Reads argv the way getopt_long does (long options, abbreviations, "--" ends them, options and arguments mixed).
Parsed ParseArguments(int argc, char** argv);

std::string HelpText();
std::string VersionText();

// What the wizard's export would be given for a picture of this own size, with the same choices: the inputs of
// CanvasSize.
SizeInputs InputsFor(const Options& options, int32_t pictureWidth, int32_t pictureHeight);

} // namespace cli
