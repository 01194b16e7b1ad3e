#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace parlevo::desktop {

// A host command that failed; `message` is the host's own text, meant to be
// shown as it is.
class HostCommandError : public std::exception {
public:
    explicit HostCommandError(QString message)
        : message(std::move(message)) {}

    QString message;

    const char* what() const noexcept override { return "host command failed"; }
};

// What the desktop host offers the client: its command set, its main window
// and the deep links it receives. The host implements it; the client reaches
// it only through DesktopBridge.
class DesktopHost : public QObject {
    Q_OBJECT

public:
    // How far an upload got: bytes of the request sent so far, of its total.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    using QObject::QObject;

    // Runs one host command with its named arguments; the JSON result, or
    // HostCommandError with the host's message.
    virtual QCoro::Task<QJsonValue> invoke(QString command, QJsonObject arguments) = 0;

    // upload_presigned_post with the file's bytes handed over as they are:
    // as command arguments they would travel as a JSON array of numbers,
    // many times the file's size. A host that can measure the transfer
    // reports it to `progress` (which may be empty). This fallback runs the
    // command itself and reports nothing.
    virtual QCoro::Task<> uploadPresignedPost(QString url, QMap<QString, QString> fields,
                                              QString fileName, QByteArray bytes,
                                              UploadProgress progress) {
        Q_UNUSED(progress);
        QJsonObject form;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            form.insert(it.key(), it.value());
        QJsonArray values;
        for (const char byte : std::as_const(bytes))
            values.append(static_cast<int>(static_cast<unsigned char>(byte)));
        QJsonObject arguments{{QStringLiteral("url"), url},
                              {QStringLiteral("fields"), form},
                              {QStringLiteral("fileName"), fileName},
                              {QStringLiteral("fileBytes"), values}};
        QCoro::Task<QJsonValue> command =
            invoke(QStringLiteral("upload_presigned_post"), std::move(arguments));
        co_await std::move(command);
    }

    // The parlevo: links the process was launched with.
    virtual QStringList launchUrls() const = 0;

    virtual void minimizeWindow() = 0;
    virtual void unminimizeWindow() = 0;
    virtual void showWindow() = 0;
    virtual void focusWindow() = 0;
    virtual void toggleMaximizeWindow() = 0;
    virtual void startWindowDrag() = 0;
    virtual void closeWindow() = 0;
    virtual void requestUserAttention() = 0;

    // None when the state cannot be read.
    virtual std::optional<bool> isWindowFocused() const = 0;
    virtual std::optional<bool> isWindowVisible() const = 0;
    virtual std::optional<bool> isWindowMinimized() const = 0;
    virtual std::optional<bool> isWindowMaximized() const = 0;

signals:
    // Links handed over by a later launch of the application.
    void deepLinksReceived(const QStringList& urls);
    void windowResized();
    void windowFocusChanged(bool focused);
};

} // namespace parlevo::desktop
