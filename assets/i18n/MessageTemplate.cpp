/*
 * Turns a template text into a tree of nodes, then walks that tree either to build the filled text
 * or to list the parameters it uses. Parsing is recursive: a section's branches are read by the
 * same routine as the whole text, with one shared position moving forward. Any syntax error fails
 * the whole parse, so neither walk sees a partial tree. The nodes hold copies of their text.
 */
#include "assets/i18n/MessageTemplate.h"

#include <algorithm>
#include <vector>

namespace parlevo::catalogue {
namespace {

struct Node {
    enum class Kind { Text, Value, Section };
    Kind kind = Kind::Text;
    QString text; // the literal, or the parameter's name
    // Set but empty for "{a|}", unset for "{a}"; the two are listed differently by collect().
    std::optional<QString> fallback;
    std::vector<Node> then;
    std::vector<Node> otherwise;
};

bool isNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

class Parser {
public:
    explicit Parser(QStringView text)
        : m_text(text) {}

    std::optional<std::vector<Node>> parseAll() {
        std::vector<Node> nodes;
        if (!parse(nodes, u"") || m_pos != m_text.size()) {
            return std::nullopt;
        }
        return nodes;
    }

private:
    // Reads until one of `stops` at this nesting level; the stop itself is left unread.
    bool parse(std::vector<Node>& nodes, QStringView stops) {
        QString literal;
        const auto flush = [&] {
            if (!literal.isEmpty()) {
                nodes.push_back({Node::Kind::Text, literal, {}, {}, {}});
                literal.clear();
            }
        };
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (stops.contains(c)) {
                break;
            }
            if (c == u'}') {
                return false;
            }
            if (c != u'{') {
                literal += c;
                ++m_pos;
                continue;
            }
            flush();
            Node node;
            if (!parsePlaceholder(node)) {
                return false;
            }
            nodes.push_back(std::move(node));
        }
        flush();
        return true;
    }

    bool parsePlaceholder(Node& node) {
        qsizetype end = m_pos + 1;
        while (end < m_text.size() && isNameChar(m_text[end])) {
            ++end;
        }
        // Refuses an empty name, as in "{}", and a text that ends before the name is followed by
        // anything.
        if (end == m_pos + 1 || end >= m_text.size()) {
            return false;
        }
        // For "{count|0}" at position 0, end is 6 and the name is the 5 characters from 1. Reading
        // goes on at 7, the closing brace is found at 8, the fallback is "0" and the position ends
        // at 9.
        node.text = m_text.sliced(m_pos + 1, end - m_pos - 1).toString();
        m_pos = end + 1;
        switch (m_text[end].unicode()) {
        case u'}':
            node.kind = Node::Kind::Value;
            return true;
        case u'|': {
            const qsizetype close = m_text.indexOf(u'}', m_pos);
            // A fallback is plain text up to the first "}", so a placeholder inside it is an
            // error.
            if (close < 0 || m_text.sliced(m_pos, close - m_pos).contains(u'{')) {
                return false;
            }
            node.kind = Node::Kind::Value;
            node.fallback = m_text.sliced(m_pos, close - m_pos).toString();
            m_pos = close + 1;
            return true;
        }
        case u'?':
            node.kind = Node::Kind::Section;
            if (!parse(node.then, u"|}")) {
                return false;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == u'|') {
                ++m_pos;
                if (!parse(node.otherwise, u"}")) {
                    return false;
                }
            }
            if (m_pos >= m_text.size()) {
                return false;
            }
            ++m_pos;
            return true;
        default:
            return false;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

bool isMissing(const QVariantMap& parameters, const QString& name) {
    const auto it = parameters.constFind(name);
    return it == parameters.cend() || it->isNull();
}

void render(const std::vector<Node>& nodes, const QVariantMap& parameters, QString& out) {
    for (const Node& node : nodes) {
        switch (node.kind) {
        case Node::Kind::Text:
            out += node.text;
            break;
        case Node::Kind::Value:
            // An empty text that is present counts as a value here, so it shows as nothing and not
            // as the fallback.
            if (!isMissing(parameters, node.text)) {
                out += parameters.value(node.text).toString();
            } else if (node.fallback) {
                out += *node.fallback;
            }
            break;
        case Node::Kind::Section: {
            // Decided on the value as text, so the number 0 counts as given because it reads "0".
            const bool given = !isMissing(parameters, node.text) &&
                               !parameters.value(node.text).toString().isEmpty();
            render(given ? node.then : node.otherwise, parameters, out);
            break;
        }
        }
    }
}

void collect(const std::vector<Node>& nodes, QList<TemplateParameter>& out) {
    for (const Node& node : nodes) {
        if (node.kind == Node::Kind::Text) {
            continue;
        }
        TemplateParameter parameter{node.text, WhenMissing::ShowsNothing, {}};
        if (node.kind == Node::Kind::Section) {
            parameter.whenMissing = WhenMissing::DropsSection;
        } else if (node.fallback) {
            parameter.whenMissing = WhenMissing::ShowsFallback;
            parameter.fallback = *node.fallback;
        }
        // Each name is listed once, at the place of its first use. Between plain uses the first
        // one wins: "{a}{a|x}" stays ShowsNothing. A later section replaces the entry in place, so
        // "{a|x}{a?y}" gives one DropsSection entry with an empty fallback.
        const auto known = std::find_if(out.begin(), out.end(),
                                        [&](const auto& p) { return p.name == node.text; });
        // A section decides what a missing parameter does, even when the
        // parameter is also used inside it.
        if (known == out.end()) {
            out.append(parameter);
        } else if (parameter.whenMissing == WhenMissing::DropsSection) {
            *known = parameter;
        }
        collect(node.then, out);
        collect(node.otherwise, out);
    }
}

} // namespace

std::optional<QList<TemplateParameter>> templateParameters(QStringView text) {
    const auto nodes = Parser(text).parseAll();
    if (!nodes) {
        return std::nullopt;
    }
    QList<TemplateParameter> parameters;
    collect(*nodes, parameters);
    return parameters;
}

// Values are inserted as they are and not parsed again, so braces inside a parameter's text stay
// literal.
QString fillTemplate(QStringView text, const QVariantMap& parameters) {
    const auto nodes = Parser(text).parseAll();
    if (!nodes) {
        return text.toString();
    }
    QString out;
    out.reserve(text.size());
    render(*nodes, parameters, out);
    return out;
}

} // namespace parlevo::catalogue
