#include "export_reasons.h"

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
        return "the height given for the thumbnails is 0, so the picture's proportions cannot be kept.";
    case CanvasRefusal::WidthBelowZero:
        return "the width given for the thumbnails is below zero.";
    case CanvasRefusal::HeightBelowZero:
        return "the height given for the thumbnails is below zero.";
    case CanvasRefusal::ZeroWidth:
        return "the width given for the thumbnails is 0.";
    case CanvasRefusal::ZeroHeight:
        return "the height given for the thumbnails is 0.";
    }
    return {};
}

} // namespace

Failure CanvasRefused(CanvasRefusal refusal) {
    if (refusal == CanvasRefusal::None)
        return {};
    return Failure{FailureKind::NoSize, CanvasRefusalSentence(refusal)};
}

std::string FailureReason(ExportStep step, const Failure& failure, const std::string& thumbnailName,
                          const std::string& folder) {
    switch (step) {
    case ExportStep::Read:
        return "the picture could not be read: " + AsSentenceEnd(failure.sentence);
    case ExportStep::Save:
        return thumbnailName + " could not be saved in " + folder + ": " + AsSentenceEnd(failure.sentence);
    case ExportStep::Unexpected:
        return AsSentenceEnd("an unexpected error stopped it: " + failure.sentence);
    case ExportStep::Name:
    case ExportStep::Size:
        break;
    }
    return failure.sentence;
}
