#pragma once

// IndexRebuild: "Rebuild Index", from the File menu and from the settings window. A rebuild
// drops every indexed row, the text recognised in images and documents with it, and reading all
// of that again takes long; so the views ask before they start one (with the texts below), the
// command is off while a rebuild runs, and a request while one runs starts nothing. It is also
// off until indexing has started: while the welcome sheet waits for the user, nothing is read.

#include <QObject>
#include <QString>

namespace ambrel {

class AppModel;

class IndexRebuild : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // A rebuild may start now.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(QString cancelTitle READ cancelTitle CONSTANT)

public:
    explicit IndexRebuild(AppModel& model, QObject* parent = nullptr);

    bool running() const { return running_; }
    bool available() const;

    // Starts a rebuild when one may start; false (and nothing happens) otherwise.
    Q_INVOKABLE bool start();

    static QString question();
    static QString explanation();
    static QString confirmTitle();
    static QString cancelTitle();

signals:
    void changed();

private:
    AppModel& model_;
    bool running_ = false;
};

} // namespace ambrel
