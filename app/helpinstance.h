// One help viewer per help file and user: a second start hands over to the viewer that is already open, which comes
// to the front, and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Where the open viewer of this help file listens: a local socket of the user's own (in XDG_RUNTIME_DIR, or else in
// the temporary folder under the user's number).
QString HelpInstanceName(const QString& helpFile);

class HelpInstance : public QObject {
    Q_OBJECT
public:
    explicit HelpInstance(const QString& helpFile, QObject* parent = nullptr);

    // True when a viewer of the file was already open and has been asked to come to the front: this one is not
    // needed. Otherwise this one now answers the next starts.
    bool HandedOver();

signals:
    // A later start of the viewer asked this one to come to the front.
    void asked();

private:
    bool AskTheOpenViewer();
    QString name_;
    QLocalServer* server_ = nullptr;
};
