// quavrel-thumbnails: the wizard's thumbnails from the command line. Qt Core and Gui only, so that it runs without
// a display.
#include "options.h"
#include "run.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quavrel-thumbnails"));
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
        std::fputs("Try 'quavrel-thumbnails --help' for more information.\n", stderr);
        return 2;
    case cli::Parsed::Run:
        break;
    }
    return cli::Run(parsed.options);
}
