// A folder's pictures as the command line finds them, by the bytes of their names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Listing {
    std::vector<std::string> files;   // the names of the visible files that are pictures, links to files included
    std::vector<std::string> folders; // the names of the visible sub-folders (links to folders left out)
    int error = 0;                    // errno when the folder could not be read
};

// The visible entries (no dot-names) of `folder`, each list in the order in which the wizard lists names.
Listing ListFolder(const std::string& folder, const std::function<bool(std::string_view name)>& isPicture);

} // namespace cli
