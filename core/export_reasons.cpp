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

std::string UnreadablePictureReason(const std::string& why) {
    return "the picture could not be read: " + AsSentenceEnd(why);
}

std::string CanvasRefusalReason(CanvasRefusal refusal) {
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

std::string SaveFailureReason(const std::string& thumbnailName, const std::string& folder, const std::string& why) {
    return thumbnailName + " could not be saved in " + folder + ": " + AsSentenceEnd(why);
}
