/*
 * Holds what the user types to sign in or register, checks it and sends it to the service. The
 * text setters go through setField(), which signals the change and recomputes the field errors.
 * submit() runs the field rules, then the consent checks, and passes the request to send(), which
 * stores the answer in the session or keeps the failure as the form error. Switching to
 * registration fetches the legal documents unless an answer is already held, and a generation
 * number drops answers that are no longer wanted. Both coroutines can outlast the form, so they
 * check a QPointer after each wait.
 */
#include "client/app/login/LoginForm.h"

#include "client/app/login/LoginFieldRules.h"
#include "client/core/api/ApiError.h"
#include "client/core/api/AuthApi.h"
#include "client/core/i18n/Localizer.h"
#include "client/core/session/SessionStore.h"

#include <QJSEngine>
#include <QPointer>

namespace parlevo::core {
namespace {

// Both the document list and readingDocument() are built here, so the view finds the same keys in
// either. A key renamed here must be renamed in the view as well.
QVariantMap documentMap(const LegalDocument& document) {
    QVariantList sections;
    for (const LegalDocument::Section& section : document.sections)
        sections.append(QVariantMap{{QStringLiteral("title"), section.title},
                                    {QStringLiteral("paragraphs"), section.paragraphs},
                                    {QStringLiteral("bullets"), section.bullets}});
    return QVariantMap{{QStringLiteral("slug"), document.slug},
                       {QStringLiteral("version"), document.version},
                       {QStringLiteral("title"), document.title},
                       {QStringLiteral("summary"), document.summary},
                       {QStringLiteral("eyebrow"), document.eyebrow},
                       {QStringLiteral("updatedAt"), document.updatedAt},
                       {QStringLiteral("sections"), sections}};
}

} // namespace

// The four services are kept by reference and must outlive the form.
LoginForm::LoginForm(AuthApi& auth, LegalApi& legal, SessionStore& session, Localizer& localizer,
                     QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_legal(legal)
    , m_session(session)
    , m_localizer(localizer) {
    // Whoever shows the screen owns the form; the view only borrows it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    // Both error texts are translated on each read, so a signal is enough to renew them. The field
    // errors are stored already translated and have to be rebuilt.
    connect(&m_localizer, &Localizer::localeChanged, this, [this] {
        if (m_formError)
            emit formErrorChanged();
        if (m_legalError)
            emit legalErrorChanged();
        refreshFieldErrors();
    });
}

QString LoginForm::formError() const {
    return textOf(m_formError);
}

QString LoginForm::legalError() const {
    return textOf(m_legalError);
}

QVariantMap LoginForm::acceptedVersionMap() const {
    QVariantMap versions;
    for (auto it = m_accepted.begin(); it != m_accepted.end(); ++it)
        versions.insert(it.key(), it.value());
    return versions;
}

QVariantMap LoginForm::readingDocument() const {
    for (const LegalDocument& document : m_documents) {
        if (document.slug == m_openSlug)
            return documentMap(document);
    }
    return {};
}

QString LoginForm::appVersion() {
    return QStringLiteral(PARLEVO_VERSION);
}

// Normalizing comes before the comparison in setField(), so input that differs only in case from
// the stored name counts as no change and emits nothing.
void LoginForm::setUsername(const QString& value) {
    setField(m_username, normalizedUsername(value), &LoginForm::usernameChanged);
}

void LoginForm::setDisplayName(const QString& value) {
    setField(m_displayName, value, &LoginForm::displayNameChanged);
}

void LoginForm::setEmail(const QString& value) {
    setField(m_email, value, &LoginForm::emailChanged);
}

void LoginForm::setIdentifier(const QString& value) {
    setField(m_identifier, value, &LoginForm::identifierChanged);
}

void LoginForm::setPassword(const QString& value) {
    setField(m_password, value, &LoginForm::passwordChanged);
}

// Typed values stay in place, and the password is shared by both modes. Errors, consents and the
// open document are dropped.
void LoginForm::switchMode() {
    if (m_submitting)
        return;
    m_mode = m_mode == Mode::Login ? Mode::Register : Mode::Login;
    // Raising the generation makes the pending fetch return before it reaches its own
    // setLegalLoading(false), so the flag has to be lowered here. Left up, it would stop
    // loadLegalDocumentsIfNeeded() from ever fetching again.
    if (m_mode == Mode::Login && m_legalLoading) {
        ++m_catalogueGeneration;
        setLegalLoading(false);
    }
    setFormError(std::nullopt);
    setLegalError(std::nullopt);
    closeDocument();
    if (!m_accepted.isEmpty()) {
        m_accepted.clear();
        emit acceptedVersionsChanged();
    }
    // Whoever just registered or tried to usually signs in with the same
    // address or name.
    if (m_identifier.isEmpty())
        setIdentifier(m_email.isEmpty() ? m_username : m_email);
    // The other mode's fields have not been submitted yet.
    m_showFieldErrors = false;
    refreshFieldErrors();
    emit modeChanged();
    // Comes last because it looks at the new mode, and because its own loading state must not be
    // wiped by the resets above.
    loadLegalDocumentsIfNeeded();
}

void LoginForm::setAccepted(const QString& slug, bool accepted) {
    for (const LegalDocument& document : std::as_const(m_documents)) {
        if (document.slug != slug)
            continue;
        // An unticked slug reads as an empty string. With version "2" listed, the first tick
        // compares "" with "2" and is stored; a second tick finds "2" already there and emits
        // nothing.
        const bool changed =
            accepted ? m_accepted.value(slug) != document.version : m_accepted.contains(slug);
        if (!changed)
            return;
        if (accepted)
            m_accepted.insert(slug, document.version);
        else
            m_accepted.remove(slug);
        emit acceptedVersionsChanged();
        return;
    }
}

void LoginForm::openDocument(const QString& slug) {
    if (slug == m_openSlug)
        return;
    // An unknown slug falls through the loop and leaves the document that is open, if any, as it
    // was.
    for (const LegalDocument& document : std::as_const(m_documents)) {
        if (document.slug == slug) {
            m_openSlug = slug;
            emit openDocumentChanged();
            return;
        }
    }
}

void LoginForm::closeDocument() {
    if (m_openSlug.isEmpty())
        return;
    m_openSlug.clear();
    emit openDocumentChanged();
}

void LoginForm::submit() {
    if (m_submitting)
        return;
    m_showFieldErrors = true;
    refreshFieldErrors();
    const QList<Violation> found = violations();
    if (!found.isEmpty()) {
        // Only the first violation is reported, so the order of the checks in violations() decides
        // where the focus goes.
        emit fieldRejected(found.first().field);
        return;
    }

    // At most one refusal is shown. A later check overwrites an earlier one, so a missing consent
    // wins over the loading message.
    std::optional<Message> refusal;
    RegistrationDraft registration;
    if (m_mode == Mode::Register) {
        registration = {m_username, m_displayName, m_email, m_password, {}};
        if (m_legalLoading || m_documents.isEmpty())
            refusal = Message{{}, QStringLiteral("login.error.legalLoadingRetry")};
        for (const LegalDocument& document : std::as_const(m_documents)) {
            if (m_accepted.value(document.slug) != document.version)
                refusal = Message{{}, QStringLiteral("login.error.legalAcceptanceRequired")};
            registration.acceptedLegalDocuments.append({document.slug, document.version});
        }
    }
    // With no refusal this clears the error left by the previous attempt before the new request
    // starts.
    setFormError(refusal);
    if (refusal)
        return;
    // Raised before the request is made, because send() lowers it again and may do so without
    // suspending if the task is already finished.
    setSubmitting(true);
    send(m_mode == Mode::Register ? m_auth.registerAccount(std::move(registration))
                                  : m_auth.login({m_identifier, m_password}));
}

QString LoginForm::textOf(const std::optional<Message>& message) const {
    return message ? m_localizer.getErrorMessage(message->failure, message->fallbackKey)
                   : QString();
}

// Compares the shown texts rather than the causes, since exception pointers say nothing about what
// the user sees. Two different failures with the same text replace each other without a signal.
void LoginForm::setFormError(std::optional<Message> message) {
    const QString before = formError();
    m_formError = std::move(message);
    if (formError() != before)
        emit formErrorChanged();
}

void LoginForm::setLegalError(std::optional<Message> message) {
    const QString before = legalError();
    m_legalError = std::move(message);
    if (legalError() != before)
        emit legalErrorChanged();
}

void LoginForm::setSubmitting(bool submitting) {
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

void LoginForm::setLegalLoading(bool loading) {
    if (m_legalLoading == loading)
        return;
    m_legalLoading = loading;
    emit legalLoadingChanged();
}

// The early return keeps a view that writes back the value it has just read from setting off
// another round of signals.
void LoginForm::setField(QString& field, const QString& value, void (LoginForm::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*changed)();
    refreshFieldErrors();
}

// Checks just the fields of the current mode, plus the password, which both modes use. Values left
// over from the other mode cannot block a submit.
QList<LoginForm::Violation> LoginForm::violations() const {
    QList<Violation> found;
    const auto check = [&found](const char* field, FieldIssue issue, const char* messageKey) {
        if (issue != FieldIssue::None)
            found.append({QString::fromLatin1(field), QString::fromLatin1(messageKey)});
    };
    if (m_mode == Mode::Register) {
        check("username", usernameIssue(m_username), "login.usernameHint");
        // The field stops input at the limit, so this is rarely reached and
        // has no text of its own.
        check("displayName", displayNameIssue(m_displayName), "");
        check("email", emailIssue(m_email), "errors.api.auth.email_invalid");
    } else {
        check("identifier", identifierIssue(m_identifier), "errors.api.auth.credential_required");
    }
    check("password", passwordIssue(m_password), "login.placeholder.passwordRegister");
    return found;
}

void LoginForm::refreshFieldErrors() {
    QVariantMap errors;
    if (m_showFieldErrors) {
        const QList<Violation> found = violations();
        // A violation without a message key still gets an entry with empty text, so the view can
        // mark the field even though there is nothing to show below it.
        for (const Violation& violation : found)
            errors.insert(violation.field, violation.messageKey.isEmpty()
                                               ? QString()
                                               : m_localizer.translate(violation.messageKey));
    }
    if (errors == m_fieldErrors)
        return;
    m_fieldErrors = errors;
    emit fieldErrorsChanged();
}

void LoginForm::setLegalDocuments(QList<LegalDocument> documents) {
    QVariantList list;
    for (const LegalDocument& document : std::as_const(documents))
        list.append(documentMap(document));
    // The list and its map form are replaced together. Comparing the maps is enough, as they
    // include each document's version and sections.
    if (list == m_documentList)
        return;
    m_documents = std::move(documents);
    m_documentList = list;
    emit legalDocumentsChanged();
}

// A failed fetch leaves m_catalogueReceived false, so switching to sign-in and back tries again.
void LoginForm::loadLegalDocumentsIfNeeded() {
    if (m_mode != Mode::Register || m_catalogueReceived || m_legalLoading)
        return;
    setLegalLoading(true);
    setLegalError(std::nullopt);
    fetchLegalDocuments(++m_catalogueGeneration);
}

// An ended session leaves both the catalogue and the failure empty, so loading stops without an
// error message.
QCoro::Task<> LoginForm::fetchLegalDocuments(quint64 generation) {
    QPointer<LoginForm> self(this);
    std::optional<LegalCatalog> catalog;
    std::exception_ptr failure;
    try {
        LegalCatalog answer = co_await m_legal.getCatalog();
        catalog = std::move(answer);
    } catch (const SessionEnded&) {
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, as the member cannot be read once the form is gone. If fetch 1
    // is pending, a switch to sign-in makes the generation 2 and a return starts fetch 3; the late
    // answer to 1 then matches nothing and is dropped.
    if (!self || generation != m_catalogueGeneration)
        co_return;
    if (catalog) {
        // Kept even when it requires nothing: that is the service's answer.
        m_catalogueReceived = true;
        setLegalDocuments(catalog->requiredForRegistration());
    } else if (failure) {
        setLegalError(Message{failure, QStringLiteral("login.error.legalUnavailable")});
    }
    setLegalLoading(false);
}

// Needs no generation number: switchMode() and submit() both return early while m_submitting is
// set, so one request runs at a time. The task is taken by value so that it lives as long as this
// coroutine.
QCoro::Task<> LoginForm::send(QCoro::Task<AuthResponse> request) {
    QPointer<LoginForm> self(this);
    std::optional<AuthResponse> response;
    std::exception_ptr failure;
    try {
        AuthResponse answer = co_await std::move(request);
        response = answer;
    } catch (const SessionEnded&) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (response) {
        m_session.setAuth(*response);
        // Being signed in usually takes the screen, and this form, away.
        if (!self)
            co_return;
    } else if (failure) {
        setFormError(Message{failure, QStringLiteral("login.error.generic")});
    }
    setSubmitting(false);
}

} // namespace parlevo::core
