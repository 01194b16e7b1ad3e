#pragma once

#include "client/core/api/AuthResponse.h"
#include "client/core/api/LegalDocument.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace parlevo::core {

class AuthApi;
class LegalApi;
class Localizer;
class SessionStore;

// The sign-in and registration screen's state and rules; the QML view only
// lays it out. One instance per showing of the screen, so nothing typed
// survives a sign-out.
class LoginForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool registering READ registering NOTIFY modeChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(QVariantList legalDocuments READ legalDocumentList NOTIFY legalDocumentsChanged)
    Q_PROPERTY(bool legalLoading READ legalLoading NOTIFY legalLoadingChanged)
    Q_PROPERTY(QString legalError READ legalError NOTIFY legalErrorChanged)
    Q_PROPERTY(QVariantMap acceptedVersions READ acceptedVersionMap NOTIFY acceptedVersionsChanged)
    Q_PROPERTY(QString openDocumentSlug READ openDocumentSlug NOTIFY openDocumentChanged)
    Q_PROPERTY(QVariantMap readingDocument READ readingDocument NOTIFY openDocumentChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    enum class Mode { Login, Register };
    Q_ENUM(Mode)

    LoginForm(AuthApi& auth, LegalApi& legal, SessionStore& session, Localizer& localizer,
              QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    bool registering() const { return m_mode == Mode::Register; }
    QString username() const { return m_username; }
    QString displayName() const { return m_displayName; }
    QString email() const { return m_email; }
    QString identifier() const { return m_identifier; }
    QString password() const { return m_password; }
    // Field name -> the text to show under it, for the fields of the current
    // mode that break a rule; empty until the first submit attempt in this
    // mode, then live, so fixing a field clears its mark while typing.
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    // Empty when there is none.
    QString formError() const;
    bool submitting() const { return m_submitting; }
    const QList<LegalDocument>& legalDocuments() const { return m_documents; }
    QVariantList legalDocumentList() const { return m_documentList; }
    bool legalLoading() const { return m_legalLoading; }
    QString legalError() const;
    const QMap<QString, QString>& acceptedVersions() const { return m_accepted; }
    QVariantMap acceptedVersionMap() const;
    QString openDocumentSlug() const { return m_openSlug; }
    // The document in the reading dialog, shaped as in legalDocuments; empty
    // when the dialog is closed.
    QVariantMap readingDocument() const;
    static QString appVersion();

    // The username setter lower-cases what it is given.
    Q_INVOKABLE void setUsername(const QString& value);
    Q_INVOKABLE void setDisplayName(const QString& value);
    Q_INVOKABLE void setEmail(const QString& value);
    Q_INVOKABLE void setIdentifier(const QString& value);
    Q_INVOKABLE void setPassword(const QString& value);

    // Ignored while a request runs, so an answer always lands in the mode
    // that asked.
    Q_INVOKABLE void switchMode();
    // Only listed documents; ticking records the version shown.
    Q_INVOKABLE void setAccepted(const QString& slug, bool accepted);
    Q_INVOKABLE void openDocument(const QString& slug);
    Q_INVOKABLE void closeDocument();
    Q_INVOKABLE void submit();

signals:
    void modeChanged();
    void usernameChanged();
    void displayNameChanged();
    void emailChanged();
    void identifierChanged();
    void passwordChanged();
    void fieldErrorsChanged();
    void formErrorChanged();
    void submittingChanged();
    void legalDocumentsChanged();
    void legalLoadingChanged();
    void legalErrorChanged();
    void acceptedVersionsChanged();
    void openDocumentChanged();
    // A submit stopped at the field rules; the view moves focus there.
    void fieldRejected(const QString& field);

private:
    // A message kept as its cause rather than its text, so that it follows a
    // change of the interface language. Without a failure it is the key's text.
    struct Message {
        std::exception_ptr failure;
        QString fallbackKey;
    };

    // A field that breaks its rule, with the key of the text shown under it.
    struct Violation {
        QString field;
        QString messageKey;
    };

    QString textOf(const std::optional<Message>& message) const;
    void setFormError(std::optional<Message> message);
    void setLegalError(std::optional<Message> message);
    void setSubmitting(bool submitting);
    void setLegalLoading(bool loading);
    void setField(QString& field, const QString& value, void (LoginForm::*changed)());
    // In the order the fields are shown.
    QList<Violation> violations() const;
    void refreshFieldErrors();
    void setLegalDocuments(QList<LegalDocument> documents);
    void loadLegalDocumentsIfNeeded();
    QCoro::Task<> fetchLegalDocuments(quint64 generation);
    QCoro::Task<> send(QCoro::Task<AuthResponse> request);

    AuthApi& m_auth;
    LegalApi& m_legal;
    SessionStore& m_session;
    Localizer& m_localizer;

    Mode m_mode = Mode::Login;
    QString m_username;
    QString m_displayName;
    QString m_email;
    QString m_identifier;
    QString m_password;
    bool m_showFieldErrors = false;
    QVariantMap m_fieldErrors;
    std::optional<Message> m_formError;
    bool m_submitting = false;
    QList<LegalDocument> m_documents;
    QVariantList m_documentList;
    bool m_legalLoading = false;
    std::optional<Message> m_legalError;
    // Bumped whenever a pending catalogue answer stops being wanted.
    quint64 m_catalogueGeneration = 0;
    // An answer arrived; it stands for the rest of the screen's life.
    bool m_catalogueReceived = false;
    QMap<QString, QString> m_accepted;
    QString m_openSlug;
};

} // namespace parlevo::core
