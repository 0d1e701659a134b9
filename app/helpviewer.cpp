// The help viewer: shows the program's help file. Started as `quavrel-help FILE [--contents]`.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString path = args.size() > 1 ? args.at(1) : QString();

    QTextBrowser viewer;
    viewer.setWindowTitle(QStringLiteral("Quavrel Thumbnailer Help"));
    viewer.setOpenExternalLinks(false);
    viewer.resize(640, 560);
    viewer.setAccessibleName(QStringLiteral("Help"));

    QFile file(path);
    if (path.isEmpty()) {
        viewer.setPlainText(QStringLiteral("No help file was named."));
    } else if (!QFileInfo::exists(path)) {
        viewer.setPlainText(QStringLiteral("The help file %1 cannot be found. Reinstall the program to get it back.")
                                .arg(QFileInfo(path).fileName()));
    } else if (!file.open(QIODevice::ReadOnly)) {
        viewer.setPlainText(QStringLiteral("The help file %1 cannot be opened: %2.")
                                .arg(QFileInfo(path).fileName(), file.errorString().toLower()));
    } else {
        // The help file is Markdown; --contents opens it at the top, which is its table of contents.
        viewer.setMarkdown(QString::fromUtf8(file.readAll()));
    }
    new QShortcut(QKeySequence::Close, &viewer, [&viewer] { viewer.close(); });
    new QShortcut(QKeySequence(Qt::Key_Escape), &viewer, [&viewer] { viewer.close(); });
    viewer.show();
    return QApplication::exec();
}
