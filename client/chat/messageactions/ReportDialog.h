#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <optional>

namespace parlevo::core {
class Localizer;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

// Reporting a message to the moderators: an optional reason of at most 500
// characters, sent trimmed (none when blank). A report the service already
// holds counts as sent; any other failure keeps the dialog open for another
// try. Only other people's messages that are not deleted can be reported.
class ReportDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The report dialog belongs to a chat controller.")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString messageId READ messageId NOTIFY openChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(bool submitting READ isSubmitting NOTIFY submittingChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)

public:
    static constexpr int kMaxReasonLength = 500;

    using Send = std::function<QCoro::Task<>(QString timelineId, QString messageId,
                                             std::optional<QString> reason)>;
    // Whether the message may be reported: someone else's, not deleted.
    using Reportable = std::function<bool(const QString& timelineId, const QString& messageId)>;

    struct Services {
        Send send;
        Reportable reportable;
        core::ToastStore& toasts;
        const core::Localizer& localizer;
    };

    explicit ReportDialog(Services services, QObject* parent = nullptr);

    // Another timeline closes the dialog (unless a report is on its way).
    void setTimeline(const std::optional<QString>& timelineId);

    bool isOpen() const { return m_messageId.has_value(); }
    QString messageId() const { return m_messageId.value_or(QString()); }
    const QString& reason() const { return m_reason; }
    // Longer text is cut to the limit.
    void setReason(const QString& reason);
    bool isSubmitting() const { return m_submitting; }
    int maxLength() const { return kMaxReasonLength; }

    Q_INVOKABLE bool offers(const QString& messageId) const;
    Q_INVOKABLE void openFor(const QString& messageId);
    // Cancel and the backdrop; nothing while sending.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void submit();
    // True when the dialog closed on a sent (or already sent) report.
    QCoro::Task<bool> send();

signals:
    void openChanged();
    void reasonChanged();
    void submittingChanged();

private:
    void setSubmitting(bool submitting);
    void closeDialog();

    Services m_services;
    std::optional<QString> m_timelineId;
    std::optional<QString> m_messageId;
    QString m_reason;
    bool m_submitting = false;
};

} // namespace parlevo::chat
