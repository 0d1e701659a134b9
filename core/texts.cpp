/*
 * Looks each text up through one process-wide function pointer, which also settles %n, while %1 to
 * %9 are filled separately, so a translation may put them in another order.
 */
#include "texts.h"

#include <atomic>
#include <vector>

namespace texts {
namespace {
std::atomic<Lookup> installed{nullptr};

std::string WithNumber(std::string text, int n) {
    const std::string number = std::to_string(n);
    // Searching resumes after the inserted digits: with n = 12, "%n of %n" becomes "12 of 12".
    for (std::size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at + number.size()))
        text.replace(at, 2, number);
    return text;
}
} // namespace

void SetLookup(Lookup lookup) {
    installed.store(lookup);
}

std::string Translate(const char* context, const char* source, const char* disambiguation, int n) {
    // Loaded once, so the null test and the call see the same pointer.
    const Lookup lookup = installed.load();
    std::string text = lookup ? lookup(context, source, disambiguation, n) : std::string(source);
    return n >= 0 ? WithNumber(std::move(text), n) : text;
}

namespace {
// Fill's one pass, over any words that read as string views.
template <class Words> std::string FillIn(std::string_view pattern, const Words& given) {
    std::string text;
    text.reserve(pattern.size() + 16 * given.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (PlaceholderAt(pattern, i)) {
            const std::size_t k = std::size_t(pattern[i + 1] - '1');
            // With two arguments, %3 gives k = 2 and fails here, so its % and then its 3 are
            // copied as they stand.
            if (k < given.size()) {
                // Indexed through begin() because std::initializer_list has no operator[].
                text += std::string_view(given.begin()[k]);
                ++i;
                continue;
            }
        }
        text += c;
    }
    return text;
}
} // namespace

std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return FillIn(pattern, args);
}

std::string Fill(std::string_view pattern, const std::vector<std::string>& args) {
    return FillIn(pattern, args);
}

} // namespace texts
