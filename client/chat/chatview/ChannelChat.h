#pragma once

#include "client/chat/composer/MentionText.h"
#include "client/chat/composer/TypingAnnouncer.h"
#include "client/core/records/MessageRecords.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace parlevo::desktop {
class DesktopBridge;
class ExternalLinkStore;
} // namespace parlevo::desktop

namespace parlevo::core {
class HubClient;
class LinkPreviewApi;
class Localizer;
class MessageApi;
class RealtimeStore;
class ServerApi;
class SessionStore;
class ToastStore;
} // namespace parlevo::core

namespace parlevo::chat {

class LinkPreviewResolver;
class MessageFiles;
class MessageStore;
class PinsPanel;
class ReactionController;
class ReadStateStore;
class ReportDialog;
class ComposerModel;
class SearchPanel;
class ServerStore;
class StagedFiles;
class TimelineModel;

// The reply bar's excerpt of the message being answered: the deleted text
// for a deleted message, else its content with mentions as labels, else the
// only attachment's file name, else `attachmentsText` with the number of
// files; whitespace runs collapsed, at most 80 characters.
QString replyBarExcerpt(const core::Message& message, const MentionLabels& labels,
                        const QString& deletedText,
                        const std::function<QString(int)>& attachmentsText);

// The names typing in a channel, as one line: one name, two names, or how
// many are typing; empty when nobody is.
struct TypingLine {
    QString key;
    QVariantMap parameters;
};
std::optional<TypingLine> typingLine(const QStringList& names);

// The text channel the chat view shows: its timeline and everything the
// view does with it. The channel follows the centre panel (setChannel);
// changing it leaves the old hub group and reply target behind and opens
// the new one from its latest page, or around a queued jump target.
//
// After a jump the timeline holds the window around the jumped-to message
// and live messages are appended to it; it returns to the latest page the
// next time the channel opens, so the highlighted message never moves away
// under the reader.
class ChannelChat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat view's controller belongs to the workspace.")
    Q_MOC_INCLUDE("client/chat/timeline/TimelineModel.h")
    Q_MOC_INCLUDE("client/chat/composer/ComposerModel.h")
    Q_MOC_INCLUDE("client/chat/attachments/StagedFiles.h")
    Q_MOC_INCLUDE("client/chat/attachments/MessageFiles.h")
    Q_MOC_INCLUDE("client/chat/linkpreview/LinkPreviewResolver.h")
    Q_MOC_INCLUDE("client/chat/reactions/ReactionController.h")
    Q_MOC_INCLUDE("client/chat/messageactions/PinsPanel.h")
    Q_MOC_INCLUDE("client/chat/messageactions/ReportDialog.h")
    Q_MOC_INCLUDE("client/chat/messageactions/SearchPanel.h")
    Q_PROPERTY(QString channelId READ channelIdText NOTIFY channelChanged)
    Q_PROPERTY(parlevo::chat::TimelineModel* timeline READ timeline CONSTANT)
    Q_PROPERTY(parlevo::chat::ComposerModel* composer READ composer CONSTANT)
    Q_PROPERTY(parlevo::chat::ComposerModel* editor READ editor CONSTANT)
    Q_PROPERTY(parlevo::chat::StagedFiles* stagedFiles READ stagedFiles CONSTANT)
    Q_PROPERTY(parlevo::chat::LinkPreviewResolver* linkPreview READ linkPreview CONSTANT)
    Q_PROPERTY(parlevo::chat::MessageFiles* files READ files CONSTANT)
    Q_PROPERTY(parlevo::chat::ReactionController* reactions READ reactions CONSTANT)
    Q_PROPERTY(parlevo::chat::PinsPanel* pins READ pins CONSTANT)
    Q_PROPERTY(parlevo::chat::ReportDialog* report READ report CONSTANT)
    Q_PROPERTY(parlevo::chat::SearchPanel* search READ search CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY pagingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingOlder READ isLoadingOlder NOTIFY pagingChanged)
    Q_PROPERTY(bool jumpLoading READ jumpLoading NOTIFY highlightChanged)
    Q_PROPERTY(QString highlightedMessageId READ highlightedMessageId NOTIFY highlightChanged)
    Q_PROPERTY(bool showsLatest READ showsLatest NOTIFY pagingChanged)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY unreadChanged)
    Q_PROPERTY(bool sending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool hasReplyTarget READ hasReplyTarget NOTIFY replyTargetChanged)
    Q_PROPERTY(QString replyTargetId READ replyTargetId NOTIFY replyTargetChanged)
    Q_PROPERTY(QString replyAuthorName READ replyAuthorName NOTIFY replyTargetChanged)
    Q_PROPERTY(QString replyExcerpt READ replyExcerpt NOTIFY replyTargetChanged)
    Q_PROPERTY(QString typingText READ typingText NOTIFY typingTextChanged)
    Q_PROPERTY(bool canManageMessages READ canManageMessages NOTIFY rightsChanged)
    Q_PROPERTY(bool canReact READ canReact NOTIFY rightsChanged)
    Q_PROPERTY(bool canManageReactions READ canManageReactions NOTIFY rightsChanged)

public:
    struct Services {
        core::MessageApi& api;
        core::HubClient& hub;
        core::RealtimeStore& realtime;
        core::SessionStore& session;
        core::Localizer& localizer;
        core::ToastStore& toasts;
        ServerStore& servers;
        ReadStateStore& readStates;
        MessageStore& messages;
        desktop::ExternalLinkStore& externalLinks;
        // Link previews, the picker's custom emoji, and storage uploads and
        // saving through the desktop host. Without them previews do not
        // resolve, the picker lists no custom emoji, uploads post the
        // storage form themselves and saving fails.
        core::LinkPreviewApi* linkPreviews = nullptr;
        core::ServerApi* serverApi = nullptr;
        desktop::DesktopBridge* desktop = nullptr;
    };

    struct Options {
        // How long a jumped-to message stays highlighted once it is shown.
        int highlightMs = 2600;
        // How long a draft's address stays unchanged before it resolves.
        int linkPreviewDelayMs = 350;
        // Where pasted images wait for their upload (the cache folder when
        // empty).
        QString pasteFolder;
    };

    // What a send carries beside the text when it is not the composer's:
    // files uploaded already and the preview to send.
    struct Extras {
        QList<core::DraftAttachment> attachments;
        std::optional<core::LinkPreview> linkPreview;
        bool suppressLinkPreview = false;
    };

    ChannelChat(Services services, Options options, QObject* parent = nullptr);
    ChannelChat(Services services, QObject* parent = nullptr);
    ~ChannelChat() override;

    // None closes the view.
    void setChannel(const std::optional<QString>& channelId);
    const std::optional<QString>& channelId() const { return m_channelId; }
    QString channelIdText() const { return m_channelId.value_or(QString()); }
    TimelineModel* timeline() const { return m_timeline.get(); }
    // The text area under the list; it follows the shown channel, keeping
    // each channel's draft.
    ComposerModel* composer() const { return m_composer.get(); }
    // The text area of the message being edited in place.
    ComposerModel* editor() const { return m_editor.get(); }
    // The composer's files for the next message.
    StagedFiles* stagedFiles() const { return m_staged.get(); }
    // The composer's draft address and its card.
    LinkPreviewResolver* linkPreview() const { return m_linkPreview.get(); }
    // The shown messages' attachments: addresses and saving.
    MessageFiles* files() const { return m_files.get(); }
    ReactionController* reactions() const { return m_reactions.get(); }
    PinsPanel* pins() const { return m_pins.get(); }
    ReportDialog* report() const { return m_report.get(); }
    SearchPanel* search() const { return m_search.get(); }
    bool isLoading() const;
    bool hasMore() const;
    bool isLoadingOlder() const { return m_loadingOlder; }
    bool jumpLoading() const;
    QString highlightedMessageId() const;
    // False while the list holds the window around a jumped-to message.
    bool showsLatest() const { return !m_showsContext; }
    // The channel has messages from others that the user has not read.
    bool hasUnread() const;
    bool isSending() const { return m_inFlight > 0; }
    bool hasReplyTarget() const;
    QString replyTargetId() const;
    QString replyAuthorName() const;
    QString replyExcerpt() const;
    QString typingText() const;
    bool canManageMessages() const;
    bool canReact() const;
    bool canManageReactions() const;

    // The opening load of the shown channel (setChannel starts it).
    QCoro::Task<> open();
    Q_INVOKABLE void loadOlder();
    QCoro::Task<> loadOlderPage();
    // Back to the latest page when a jump left the list elsewhere; the view
    // then shows the end (latestShown).
    Q_INVOKABLE void jumpToPresent();
    // The row of the first unread message, for the view to scroll to; when
    // it lies before the loaded rows, -1, and the list moves to it as to any
    // jump target.
    Q_INVOKABLE int revealFirstUnread();
    // Whether unread messages begin above the first row in view: loaded
    // above it, or not loaded at all.
    Q_INVOKABLE bool unreadAbove(int firstVisibleRow) const;
    // From the view on every scroll and list change: less than 120 pixels
    // of content below the visible area.
    Q_INVOKABLE void reportViewport(bool atBottom);

    Q_INVOKABLE void send(const QString& displayText, const QString& tokenText,
                          const QString& pickedCommandId);
    // True when the text went out (or ran its command). The composer's send
    // uploads its staged files first (keeping them, with what went wrong,
    // when one fails) and sends the draft's link preview.
    QCoro::Task<bool> sendMessage(QString displayText, QString tokenText, QString pickedCommandId);
    QCoro::Task<bool> sendMessage(QString displayText, QString tokenText, QString pickedCommandId,
                                  Extras extras);
    Q_INVOKABLE void reply(const QString& messageId);
    Q_INVOKABLE void clearReply();
    Q_INVOKABLE void saveEdit(const QString& messageId, const QString& tokenText);
    // True when the editor may close: saved, or nothing changed.
    QCoro::Task<bool> edit(QString messageId, QString tokenText);
    // The view asks for confirmation first.
    Q_INVOKABLE void deleteMessage(const QString& messageId);
    QCoro::Task<bool> remove(QString messageId);
    // Every change of the composer's text: typing and the link preview.
    Q_INVOKABLE void textEdited(const QString& text);
    // A link of a message row: a web address goes through the external-link
    // confirmation, a member pill asks for the member's card.
    Q_INVOKABLE void activateLink(const QString& href);
    // A link preview card (the composer's or a message's `linkPreview`)
    // goes through the external-link confirmation with its title.
    Q_INVOKABLE void openLinkPreview(const QString& url, const QString& title);
    // A message's `linkPreview` as its card shows it: url, siteLine,
    // title, description and imageUrl; empty for none.
    Q_INVOKABLE QVariantMap linkPreviewCard(const QVariantMap& preview) const;

signals:
    void channelChanged();
    void pagingChanged();
    void highlightChanged();
    void sendingChanged();
    void replyTargetChanged();
    void typingTextChanged();
    void rightsChanged();
    void unreadChanged();
    // The latest page replaced the list: the view shows its end.
    void latestShown();
    // A member pill was activated.
    void memberCardRequested(const QString& userId);
    // The composer empties: the text went out.
    void sent();
    // A failed send: the composer shows this token text again.
    void restoreText(const QString& tokenText);
    // The editor of the message may close.
    void editClosed(const QString& messageId);

private:
    QString signedInUserId() const;
    QString serverId() const;
    const core::Message* ownMessage(const QString& messageId) const;
    MentionLabels mentionLabels() const;
    // The channel's first unread message when it lies before the loaded
    // rows.
    std::optional<QString> unloadedFirstUnread() const;
    void refreshContentLook();
    void refreshMarkers();
    void followHighlight();
    void listChanged(const QString& timelineId);
    void acknowledgeIfDue();
    QCoro::Task<> acknowledge(QString channelId, QString messageId);
    void setInFlight(int delta);
    // Both sends: `staged` says whether the composer's files and preview go
    // with the message.
    QCoro::Task<bool> deliver(QString displayText, QString tokenText, QString pickedCommandId,
                              Extras extras, bool staged);
    void refreshExtrasRights();

    Services m_services;
    Options m_options;
    std::unique_ptr<TimelineModel> m_timeline;
    std::unique_ptr<ComposerModel> m_composer;
    std::unique_ptr<ComposerModel> m_editor;
    std::unique_ptr<StagedFiles> m_staged;
    std::unique_ptr<LinkPreviewResolver> m_linkPreview;
    std::unique_ptr<MessageFiles> m_files;
    std::unique_ptr<ReactionController> m_reactions;
    std::unique_ptr<PinsPanel> m_pins;
    std::unique_ptr<ReportDialog> m_report;
    std::unique_ptr<SearchPanel> m_search;
    TypingAnnouncer m_typing;
    QTimer m_highlightTimer;
    std::optional<QString> m_channelId;
    // Bumped by every opening load, so that an older one's answer is dropped.
    quint64 m_openGeneration = 0;
    bool m_loadingOlder = false;
    bool m_showsContext = false;
    int m_inFlight = 0;
    // Read acknowledgement: whether the view is at the bottom, the id last
    // acknowledged (A) and the one whose acknowledgement is in flight (R).
    bool m_atBottom = false;
    std::optional<QString> m_acknowledged;
    std::optional<QString> m_acknowledging;
    // The newest message when its acknowledgement failed; it is not tried
    // again until a newer one comes (the failure would repeat at once).
    std::optional<QString> m_acknowledgeFailed;
};

} // namespace parlevo::chat
