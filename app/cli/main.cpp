// quavrel-thumbnails: the wizard's thumbnails from the command line. Qt Core and Gui only, so that it runs without
// a display.
#include "desktop.h"
#include "options.h"
#include "run.h"
#include "texts.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <new>

namespace {

int Answer(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quavrel-thumbnails"));
    desktop::UseLanguage();
    const cli::Parsed parsed = cli::ParseArguments(argc, argv);
    switch (parsed.kind) {
    case cli::Parsed::Help:
        std::fputs(cli::HelpText().c_str(), stdout);
        return 0;
    case cli::Parsed::Version:
        std::fputs(cli::VersionText().c_str(), stdout);
        return 0;
    case cli::Parsed::UsageError:
        if (!parsed.error.empty())
            std::fprintf(stderr, "quavrel-thumbnails: %s\n", parsed.error.c_str());
        std::fputs(
            texts::Translate("quavrel-thumbnails", "Try 'quavrel-thumbnails --help' for more information.\n").c_str(),
            stderr);
        return 2;
    case cli::Parsed::Run:
        break;
    }
    return cli::Run(parsed.options);
}

} // namespace

// Every way the program ends goes through here: no exception leaves it without a message and a status.
int main(int argc, char** argv) {
    int status = 1;
    try {
        status = Answer(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "quavrel-thumbnails: %s\n",
                     texts::Translate("quavrel-thumbnails", "memory exhausted").c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quavrel-thumbnails: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quavrel-thumbnails: %s\n",
                     texts::Translate("quavrel-thumbnails", "an unexpected error stopped it").c_str());
    }
    return cli::CloseStandardOutput(status);
}
