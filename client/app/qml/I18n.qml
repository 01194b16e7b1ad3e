pragma Singleton
import QtQml
import Parlevo.Core

// Texts and formats in the interface language. Every function reads
// `locale` first, so a binding that calls one is evaluated again the moment
// the language changes.
QtObject {
    readonly property string locale: LocaleView.locale
    readonly property string localeTag: LocaleView.localeTag
    readonly property string preference: LocaleView.preference
    readonly property var languageOptions: LocaleView.languageOptions

    function t(key, parameters) {
        return locale, LocaleView.translate(key, parameters === undefined ? {} : parameters);
    }
    function setPreference(preference) {
        LocaleView.setPreference(preference);
    }
    function formatDate(value) {
        return locale, LocaleView.formatDate(value);
    }
    function formatTime(value) {
        return locale, LocaleView.formatTime(value);
    }
    function formatDateTime(value) {
        return locale, LocaleView.formatDateTime(value);
    }
    function formatNumber(value) {
        return locale, LocaleView.formatNumber(value);
    }
    function formatRelativeTime(value) {
        return locale, LocaleView.formatRelativeTime(value);
    }
}
