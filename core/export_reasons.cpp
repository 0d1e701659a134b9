#include "export_reasons.h"

#include "texts.h"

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

std::string FailureSentence(const Failure& failure) {
    struct Pattern {
        FailureKind kind;
        const char* text;
    };
    static constexpr Pattern kWithDetail[] = {{FailureKind::CannotOpen, kCannotOpenSentence},
                                              {FailureKind::Damaged, kDamagedSentence}};
    const std::string_view sentence = failure.sentence;
    for (const Pattern& pattern : kWithDetail) {
        const std::string_view text = pattern.text;
        const std::size_t at = text.find("%1");
        const std::string_view before = text.substr(0, at), after = text.substr(at + 2);
        if (failure.kind == pattern.kind && sentence.size() >= before.size() + after.size() &&
            sentence.starts_with(before) && sentence.ends_with(after))
            return texts::Fill(texts::Translate("failures", pattern.text),
                               {sentence.substr(before.size(), sentence.size() - before.size() - after.size())});
    }
    return texts::Translate("failures", failure.sentence.c_str());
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
