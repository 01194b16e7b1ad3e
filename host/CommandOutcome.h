#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace parlevo::host {

// Why a command did not produce a result. `Failed` carries the handler's own
// one-sentence message; the others are the router's standard refusals.
struct CommandFailure {
    enum class Kind { Failed, NotFound, InvalidArguments, NotPermitted };
    Kind kind = Kind::Failed;
    QString message;
};

// The answer to one command: a JSON result or one failure.
class CommandOutcome {
public:
    static CommandOutcome success(QJsonValue value = QJsonValue::Null) {
        CommandOutcome o;
        o.m_value = std::move(value);
        return o;
    }
    static CommandOutcome failure(QString message) {
        return refusal(CommandFailure::Kind::Failed, std::move(message));
    }
    static CommandOutcome refusal(CommandFailure::Kind kind, QString message) {
        CommandOutcome o;
        o.m_failure = CommandFailure{kind, std::move(message)};
        return o;
    }

    bool ok() const { return !m_failure.has_value(); }
    const QJsonValue& value() const { return m_value; }
    const std::optional<CommandFailure>& failure() const { return m_failure; }
    // The failure text, or an empty string on success.
    QString message() const { return m_failure ? m_failure->message : QString(); }

private:
    QJsonValue m_value = QJsonValue::Null;
    std::optional<CommandFailure> m_failure;
};

} // namespace parlevo::host
