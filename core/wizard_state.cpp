/*
 * Keeps the shared list of selected pictures: BeginRebuild resets the count, AddImage fills the
 * list, and Entry trusts the count, not the vector's size.
 */
#include "wizard_state.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "utf8_text.h"

WizardState modGlobals;

std::string FolderWithSeparator(std::string_view folder) {
    std::string text(folder);
    if (CodePointCount(folder) != 3) {
        text += '\\';
    }
    return text;
}

const ImageEntry& WizardState::Entry(int i) const {
    if (i < 1 || i > SelectedCount) {
        throw std::out_of_range("image entry number outside 1..SelectedCount");
    }
    return SelectedImages.at(static_cast<std::size_t>(i - 1));
}

void WizardState::BeginRebuild() {
    SelectedCount = 0;
}

void WizardState::AddImage(ImageEntry e) {
    if (SelectedCount == std::numeric_limits<int16_t>::max()) {
        return;
    }
    ++SelectedCount;
    // Cuts off entries left from a longer list, or adds the new last place.
    SelectedImages.resize(static_cast<std::size_t>(SelectedCount));
    SelectedImages.back() = std::move(e);
}
