/*
 * Keeps one viewer open per help file by means of a local socket named after that file. HandedOver
 * first asks a listening viewer to come forward; if none answers, it listens itself and emits
 * asked() for each later request. The exchange is one line each way, "raise" and then "ok".
 */
#include "helpinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
// Applies to each wait separately, not to the exchange as a whole.
constexpr int kAnswerMs = 2000;
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("ok\n");
} // namespace

QString HelpInstanceName(const QString& helpFile) {
    const QFileInfo file(helpFile);
    // The canonical path gives a link and its target the same socket name. It is empty for a
    // missing file, hence the absolute path then.
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("quavrel-help-") + key);
    // The temporary folder is shared between users, so the user's id keeps their names apart.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("quavrel-help-%1-%2").arg(getuid()).arg(key));
}

HelpInstance::HelpInstance(const QString& helpFile, QObject* parent)
    : QObject(parent), name_(HelpInstanceName(helpFile)) {}

bool HelpInstance::AskTheOpenViewer() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    // The answer may arrive in pieces, so reading waits for a whole line.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    return socket.readLine() == kRaised;
}

// True means another viewer has answered and this one is not needed; false means this one should
// stay open.
bool HelpInstance::HandedOver() {
    if (AskTheOpenViewer())
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Two viewers starting at once: the other one may have just begun to listen. Otherwise the socket was left
        // behind by a viewer that did not end normally.
        if (AskTheOpenViewer())
            return true;
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false; // no socket: this viewer stays open on its own
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                // An incomplete line is left in the buffer until more data arrives.
                if (!client->canReadLine())
                    return;
                if (client->readLine() == kRaise) {
                    emit asked();
                    client->write(kRaised);
                    client->flush();
                }
                // Any other line is closed without an answer, which the asking side takes as no
                // viewer.
                client->disconnectFromServer();
            });
        }
    });
    return false;
}
