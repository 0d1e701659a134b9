// The texts the user sees. Each is written in English where it is used and marked for Qt's translation tools
// (lupdate, scripts/update-translations.sh): UI_TEXT(context, text) is a plain macro that leaves the English text,
// and lupdate reads it as QT_TRANSLATE_NOOP; a text put together from parts is put together from its pattern in the
// user's language with Translate and Fill (lupdate reads Translate as QCoreApplication::translate).
//
// The forms layer shows a window's marked texts in the user's language where it shows them (captions, list items,
// message boxes), with the window's name as their context, so that the windows go on reading and comparing the
// English texts; the lookup itself is the program's (platform/desktop), installed with SetLookup. Without one, as
// in the tests of this library and under the C locale, every text is its English source.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#define UI_TEXT(context, text) text

namespace texts {

// Contexts are written out where a text is marked, as lupdate reads them there: a window's texts have the window's
// name ("frmMain"), this library's words "core", and the sentences that say why a picture failed "failures".

// Gives `source` (UTF-8) of `context` in the user's language, or `source` itself; with n >= 0 the form for that
// number. Installed once at start-up, before other threads run; it may then be called from any thread.
using Lookup = std::string (*)(const char* context, const char* source, const char* disambiguation, int n);
void SetLookup(Lookup lookup);

// `source` in the user's language (itself while there is no translation); with n >= 0 the form for that number,
// with each %n replaced by it.
std::string Translate(const char* context, const char* source, const char* disambiguation = nullptr, int n = -1);

// Puts `args` in for %1 to %9 in one pass (so that a % in an argument stays as it is); a % with no argument of that
// number stays too.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string Fill(std::string_view pattern, const std::vector<std::string>& args);

// Whether one of the placeholders %1 to %9 that Fill fills starts at `i` of `pattern`.
constexpr bool PlaceholderAt(std::string_view pattern, std::size_t i) {
    return i + 1 < pattern.size() && pattern[i] == '%' && pattern[i + 1] >= '1' && pattern[i + 1] <= '9';
}

} // namespace texts
