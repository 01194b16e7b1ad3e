/*
 * Creates accounts and opens sessions. registerUser, login, refresh and exchangeHandoff each read
 * a JSON body, establish a user in their own way and end in issueSession, so a successful answer
 * is built in one place. Refresh tokens belong to families: refresh passes the old family on to
 * the new session, and a used token that returns revokes that family. The handlers share no state
 * besides the context.
 */
#include "devservice/routes/AuthRoutes.h"

#include "devservice/auth/LegalCatalog.h"
#include "devservice/auth/Sessions.h"
#include "devservice/core/Ids.h"
#include "devservice/core/ServiceContext.h"
#include "devservice/http/JsonBody.h"
#include "devservice/http/Router.h"
#include "devservice/http/ServiceError.h"
#include "devservice/routes/Broadcasts.h"

#include <QRegularExpression>

namespace devservice {

namespace {

// Shared by registration and login, so a password that could be registered is never too long to
// log in with.
constexpr qsizetype maxPasswordLength = 1024;

bool validUsername(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+([._-]?[a-z0-9]+)*$"));
    // The length is tested first, so the pattern sees at most 32 characters. Separators must stand
    // alone between letters or digits: "a.b-c" passes, "a..b" and "ab_" do not.
    return name.size() >= 3 && name.size() <= 32 && pattern.match(name).hasMatch();
}

bool validEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

// Lengths are in UTF-16 units, so a character outside the basic plane counts as two.
void checkPassword(const QString& password) {
    if (password.size() < 8 || password.size() > maxPasswordLength)
        badRequest(QStringLiteral("auth.password_invalid"),
                   QStringLiteral("The password must be at least 8 characters long."),
                   QJsonObject{{"minLength", 8}});
}

// Collects what the client accepted and compares it with the required list. Slugs that are not
// required are ignored, and of a repeated slug the last version counts.
void checkLegalAcceptance(const JsonBody& body) {
    QHash<QString, QString> accepted;
    if (body.has("acceptedLegalDocuments")) {
        for (const auto& item : body.array("acceptedLegalDocuments")) {
            const auto object = item.toObject();
            if (!item.isObject() || !object.value("slug").isString() ||
                !object.value("version").isString())
                body.invalid(QStringLiteral("acceptedLegalDocuments"));
            accepted.insert(object.value("slug").toString(), object.value("version").toString());
        }
    }
    for (const auto& doc : requiredLegalDocuments()) {
        // The version must match exactly, so accepting "1" does not cover a required "2". A slug
        // that was not sent yields an empty version and is refused like an outdated one.
        if (accepted.value(doc.slug) != doc.version)
            badRequest(QStringLiteral("auth.legal_documents_required"),
                       QStringLiteral("The required legal documents must be accepted."),
                       QJsonObject{{"slug", doc.slug}});
    }
}

// Checks the form of the input first, then looks for taken names, and hashes the password last,
// since that is the costly step. Absent fields are read as empty text and fail the same checks as
// bad ones.
ApiResponse registerUser(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("auth.request_invalid"));
    const QString username = body.optionalString("username").value_or(QString()).trimmed();
    if (!validUsername(username))
        badRequest(QStringLiteral("auth.username_invalid"),
                   QStringLiteral("The username is not valid."));
    // Lowered before the check and the lookup, so one address in two spellings counts as the same.
    // A username is not lowered; capitals in it are refused.
    const QString email = body.optionalString("email").value_or(QString()).trimmed().toLower();
    if (!validEmail(email))
        badRequest(QStringLiteral("auth.email_invalid"),
                   QStringLiteral("The e-mail address is not valid."));
    const QString password = body.optionalString("password").value_or(QString());
    checkPassword(password);
    QString displayName = body.optionalString("displayName").value_or(QString()).trimmed();
    if (displayName.size() > 64)
        badRequest(QStringLiteral("auth.display_name_invalid"),
                   QStringLiteral("The display name is too long."), QJsonObject{{"maxLength", 64}});
    // Done after trimming, so a name made of spaces also falls back to the username.
    if (displayName.isEmpty())
        displayName = username;
    checkLegalAcceptance(body);
    if (ctx.users.usernameTaken(username))
        conflict(QStringLiteral("auth.username_taken"), QStringLiteral("The username is taken."));
    if (ctx.users.emailTaken(email))
        conflict(QStringLiteral("auth.email_taken"),
                 QStringLiteral("The e-mail address is in use."));

    UserRecord user;
    user.id = newId();
    user.username = username;
    user.email = email;
    user.displayName = displayName;
    user.status = QStringLiteral("online");
    user.createdAt = nowIso();
    ctx.users.create(user, ctx.hasher.hash(password));
    // Follows the creation of the user, whose id these entries refer to. The versions recorded are
    // the required ones, which checkLegalAcceptance has just found equal to those sent.
    for (const auto& doc : requiredLegalDocuments())
        ctx.users.recordLegalAcceptance(user.id, doc.slug, doc.version);
    for (const auto& serverId : ctx.welcomeServerIds) {
        // A configured server that no longer exists is skipped, so it does not stop the
        // registration. Members are told after the new one has been added.
        if (ctx.servers.byId(serverId)) {
            ctx.servers.addMember(serverId, user.id);
            broadcast::serverChanged(ctx, serverId, QStringLiteral("ServerMembersChanged"));
        }
    }
    return ApiResponse::json(issueSession(ctx, user), 201);
}

ApiResponse login(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("auth.request_invalid"));
    const QString identifier = body.optionalString("identifier").value_or(QString()).trimmed();
    if (identifier.isEmpty())
        badRequest(QStringLiteral("auth.credential_required"),
                   QStringLiteral("A username or e-mail address is required."));
    const QString password = body.optionalString("password").value_or(QString());
    // A fixed hash keeps unknown names as slow to refuse as wrong passwords.
    static const QString decoy = ctx.hasher.hash(QStringLiteral("decoy-password-for-timing"));
    // An overlong password is not looked up at all; the empty user then leads to the same refusal
    // as an unknown name.
    const auto user =
        password.size() <= maxPasswordLength ? ctx.users.byIdentifier(identifier) : std::nullopt;
    // Runs even without a user, against the decoy, so the work is done in each case. Cutting the
    // password bounds that work and cannot let a longer one in, as the user is empty then. The
    // test below needs both values, because the decoy's own text would verify.
    const bool ok = ctx.hasher.verify(password.left(maxPasswordLength),
                                      user ? ctx.users.passwordHash(user->id) : decoy);
    // 400 rather than 401: a 401 tells the client to refresh its session.
    if (!user || !ok)
        badRequest(QStringLiteral("auth.invalid_credentials"),
                   QStringLiteral("The username or password is incorrect."));
    return ApiResponse::json(issueSession(ctx, *user));
}

ApiResponse refresh(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("auth.request_invalid"));
    const QString token = body.optionalString("token").value_or(QString());
    // Returned as an ordinary answer, not thrown; the reuse branch below depends on this to keep
    // its revocation.
    const auto invalid =
        ApiResponse::json(errorBody(QStringLiteral("auth.refresh_token_invalid"),
                                    QStringLiteral("The refresh token is invalid.")),
                          401);
    const auto found =
        token.isEmpty() || token.size() > 512 ? std::nullopt : ctx.tokens.findRefreshToken(token);
    // Comes before the reuse test, so an expired token is refused without touching its family.
    if (!found || found->expired)
        return invalid;
    if (found->used) {
        // A rotated token came back: someone holds a copy. The whole family
        // is revoked; this answer commits the revocation.
        ctx.tokens.revokeFamily(found->familyId);
        return invalid;
    }
    const auto user = ctx.users.byId(found->userId);
    if (!user)
        return invalid;
    if (user->isBot)
        badRequest(QStringLiteral("auth.refresh_bot_unsupported"),
                   QStringLiteral("Bot sessions cannot be refreshed."));
    // The old token is spent before its successor is issued in the same family. If token A was
    // exchanged for B and A comes back, revoking the family reaches B as well.
    ctx.tokens.markUsed(token);
    return ApiResponse::json(issueSession(ctx, *user, found->familyId));
}

ApiResponse exchangeHandoff(ServiceContext& ctx, const ApiRequest& request) {
    const auto body = JsonBody::parse(request.body, QStringLiteral("auth.request_invalid"));
    const QString code = body.optionalString("code").value_or(QString()).trimmed();
    if (code.isEmpty())
        badRequest(QStringLiteral("auth.handoff_code_required"),
                   QStringLiteral("A hand-off code is required."));
    // Codes over 512 characters are not looked up. An unknown code and one whose user is gone give
    // the same error.
    const auto userId = code.size() > 512 ? std::nullopt : ctx.tokens.consumeHandoffCode(code);
    const auto user = userId ? ctx.users.byId(*userId) : std::nullopt;
    if (!user)
        badRequest(QStringLiteral("auth.handoff_code_invalid"),
                   QStringLiteral("The hand-off code is invalid or has expired."));
    return ApiResponse::json(issueSession(ctx, *user));
}

} // namespace

// These routes are public because their callers have no session yet. The handlers hold the context
// by reference, so it must outlive the router.
void registerAuthRoutes(Router& router, ServiceContext& ctx) {
    using A = Router::Access;
    router.add(HttpMethod::Post, "/api/auth/register", A::Public,
               [&ctx](const ApiRequest& r) { return registerUser(ctx, r); });
    router.add(HttpMethod::Post, "/api/auth/login", A::Public,
               [&ctx](const ApiRequest& r) { return login(ctx, r); });
    router.add(HttpMethod::Post, "/api/auth/refresh", A::Public,
               [&ctx](const ApiRequest& r) { return refresh(ctx, r); });
    router.add(HttpMethod::Post, "/api/auth/handoff/exchange", A::Public,
               [&ctx](const ApiRequest& r) { return exchangeHandoff(ctx, r); });
    router.add(HttpMethod::Get, "/api/legal/catalog", A::Public,
               [](const ApiRequest&) { return ApiResponse::json(legalCatalog()); });
}

} // namespace devservice
