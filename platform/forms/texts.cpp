// The windows' texts in the user's language: each is looked up where it is shown, so that the windows go on with
// the English texts they wrote (core/texts.h).
#include "forms_p.h"

#include "desktop.h"

#include <QCoreApplication>

namespace forms::detail {
namespace {
constexpr const char* kSourceProperty = "formsSourceText";

// The translation in the first of `contexts` that has one.
QString Translated(std::initializer_list<const char*> contexts, const std::vector<const Form*>& windows,
                   const std::string& text) {
    // A text that names a file whose name is not UTF-8 is no text to translate; it is shown with its bytes that are
    // no text as replacement characters.
    const QString given = qs(text);
    const QString source = files::Shown(given);
    if (text.empty() || desktop::Language().isEmpty() || source != given)
        return source;
    for (const Form* window : windows) {
        const QString t = QCoreApplication::translate(window->Name().c_str(), text.c_str());
        if (t != source)
            return t;
    }
    for (const char* context : contexts) {
        const QString t = QCoreApplication::translate(context, text.c_str());
        if (t != source)
            return t;
    }
    return source;
}
} // namespace

QString shown(const Form& owner, const std::string& text) {
    return Translated({"core"}, {&owner}, text);
}

QString shownInAnyWindow(const std::string& text) {
    std::vector<const Form*> windows(state().loaded.rbegin(), state().loaded.rend());
    return Translated({"core"}, windows, text);
}

void keepSource(QWidget* w, const std::string& text) {
    w->setProperty(kSourceProperty, qs(text));
}

std::string keptSource(const QWidget* w, const QString& otherwise) {
    const QVariant kept = w->property(kSourceProperty);
    return ss(kept.isValid() ? kept.toString() : otherwise);
}

} // namespace forms::detail
