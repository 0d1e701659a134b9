#include "export_reasons.h"

#include "sentences.h"
#include "texts.h"

#include <optional>
#include <string_view>
#include <vector>

std::string AsSentenceEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (text.empty())
        return ".";
    if (text.back() != '.' && text.back() != '!' && text.back() != '?')
        text += '.';
    return text;
}

namespace {
std::string CanvasRefusalSentence(CanvasRefusal refusal) {
    switch (refusal) {
    case CanvasRefusal::None:
        break;
    case CanvasRefusal::NoProportionalHeight:
        return UI_TEXT("failures",
                       "the height given for the thumbnails is 0, so the picture's proportions cannot be kept.");
    case CanvasRefusal::WidthBelowZero:
        return UI_TEXT("failures", "the width given for the thumbnails is below zero.");
    case CanvasRefusal::HeightBelowZero:
        return UI_TEXT("failures", "the height given for the thumbnails is below zero.");
    case CanvasRefusal::ZeroWidth:
        return UI_TEXT("failures", "the width given for the thumbnails is 0.");
    case CanvasRefusal::ZeroHeight:
        return UI_TEXT("failures", "the height given for the thumbnails is 0.");
    }
    return {};
}

} // namespace

Failure CanvasRefused(CanvasRefusal refusal) {
    if (refusal == CanvasRefusal::None)
        return {};
    return Failure{FailureKind::NoSize, CanvasRefusalSentence(refusal)};
}

namespace {

// A sentence with words of its own (sentences.h), and whether its words at %1 may be the program's own phrase,
// looked up in its turn: a kind of picture, what is wrong with a file. Other words (a name, a number, the system's
// or a library's words) are given as they are.
struct Pattern {
    const char* text;
    bool phraseAt1;
};

constexpr Pattern kPatterns[] = {
    {kCannotOpenSentence, true},
    {kDamagedSentence, true},
    {sentences::kFileNotFound, false},
    {sentences::kNoPictureNamed, false},
    {sentences::kUnsupported, true},
    {sentences::kPictureTooLarge, false},
    {sentences::kJpegTooLarge, false},
    {sentences::kProgressiveJpegTooLarge, false},
    {sentences::kFileTooLarge, false},
    {sentences::kFileUnreadable, false},
    {sentences::kNotStretched, false},
    {sentences::kNotStretchedTo, false},
    {sentences::kThumbnailTooLarge, false},
    {sentences::kCanvasTooLarge, false},
    {sentences::kHelperNotStarted, false},
    {sentences::kTooManyFilesFor, true},
    {sentences::kNoMemoryFor, true},
    {sentences::kCannotBeMade, true},
    {sentences::kFolderOfNotFound, false},
    {sentences::kFileWouldGrowTooLarge, false},
    {sentences::kFolderMissing, false},
    {sentences::kNotAFolder, false},
    {sentences::kIsAFolder, false},
    {sentences::kNotWritable, false},
    {sentences::kNameRefused, false},
    {sentences::kNotSaved, false},
    {sentences::kReadOnly, false},
    {sentences::kBmpHeaderOfSize, false},
    {sentences::kHeaderGivesSize, false},
    {sentences::kHeaderGivesBits, false},
    {sentences::kIconImageOfSizeAndBits, false},
    {sentences::kIconImageOfSize, false},
    {sentences::kSizeNotAsDeclared, false},
    {sentences::kMetafileBelowOnePixel, false},
    {sentences::kRecordNotPlayed, true},
    {sentences::kRecordOfKind, false},
    {sentences::kRecordOfImpossibleSize, false},
};

// Where the next %1 to %9 of `pattern` starts at or after `from`, or npos.
std::size_t NextPlaceholder(std::string_view pattern, std::size_t from) {
    for (std::size_t i = from; i + 1 < pattern.size(); ++i)
        if (texts::PlaceholderAt(pattern, i))
            return i;
    return std::string_view::npos;
}

// The words at %1, %2, ... when `text` is `pattern` filled in, or nothing (also for a pattern without placeholders).
// Each is taken up to the first place where the pattern's next words follow; the last runs to the pattern's end.
std::optional<std::vector<std::string>> WordsIn(std::string_view pattern, std::string_view text) {
    std::size_t placeholder = NextPlaceholder(pattern, 0);
    if (placeholder == std::string_view::npos || !text.starts_with(pattern.substr(0, placeholder)))
        return std::nullopt;
    std::vector<std::string> words;
    std::size_t at = placeholder;
    while (placeholder != std::string_view::npos) {
        const std::size_t n = std::size_t(pattern[placeholder + 1] - '1');
        const std::size_t from = placeholder + 2;
        const std::size_t next = NextPlaceholder(pattern, from);
        const std::string_view between =
            pattern.substr(from, next == std::string_view::npos ? std::string_view::npos : next - from);
        std::size_t end;
        if (next == std::string_view::npos) {
            if (text.size() < at + between.size() || !text.ends_with(between))
                return std::nullopt;
            end = text.size() - between.size();
        } else {
            end = text.find(between, at);
            if (end == std::string_view::npos)
                return std::nullopt;
        }
        if (words.size() <= n)
            words.resize(n + 1);
        words[n] = std::string(text.substr(at, end - at));
        at = end + between.size();
        placeholder = next;
    }
    return words;
}

// `text` in the user's language: as the catalogue holds it, or found by its pattern with its phrases looked up in
// turn (a phrase in a phrase at most a few deep), or as it is.
std::string InLanguage(const std::string& text, int depth) {
    std::string translated = texts::Translate("failures", text.c_str());
    if (translated != text || depth > 3)
        return translated;
    for (const Pattern& pattern : kPatterns) {
        std::optional<std::vector<std::string>> words = WordsIn(pattern.text, text);
        if (!words)
            continue;
        if (pattern.phraseAt1 && !words->empty())
            words->front() = InLanguage(words->front(), depth + 1);
        return texts::Fill(texts::Translate("failures", pattern.text), *words);
    }
    return text;
}

} // namespace

std::string FailureSentence(const Failure& failure) {
    return InLanguage(failure.sentence, 0);
}

std::string SentenceAlone(const Failure& failure) {
    std::string sentence = FailureSentence(failure);
    if (!sentence.empty() && sentence.front() >= 'a' && sentence.front() <= 'z') {
        sentence.front() = char(sentence.front() - 'a' + 'A');
    } else if (sentence.size() >= 2 && static_cast<unsigned char>(sentence[0]) == 0xC3) {
        // U+00E0 to U+00FE but the division sign, in UTF-8: each capital is 0x20 below, with the same first byte.
        const auto second = static_cast<unsigned char>(sentence[1]);
        if (second >= 0xA0 && second <= 0xBE && second != 0xB7)
            sentence[1] = char(second - 0x20);
    }
    return sentence;
}

std::string FailureReason(ExportStep step, const Failure& failure, const std::string& thumbnailName,
                          const std::string& folder) {
    const std::string sentence = FailureSentence(failure);
    switch (step) {
    case ExportStep::Read:
        return texts::Fill(texts::Translate("core", "the picture could not be read: %1"), {AsSentenceEnd(sentence)});
    case ExportStep::Save:
        return texts::Fill(texts::Translate("core", "%1 could not be saved in %2: %3"),
                           {thumbnailName, folder, AsSentenceEnd(sentence)});
    case ExportStep::Unexpected:
        return AsSentenceEnd(texts::Fill(texts::Translate("core", "an unexpected error stopped it (%1)"), {sentence}));
    case ExportStep::Name:
    case ExportStep::Size:
        break;
    }
    return sentence;
}
