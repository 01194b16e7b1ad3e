// parlevo-catalogue-keys DICTIONARY.json OUTPUT.h
//
// Reads a message dictionary (one flat JSON object of key -> text) and
// writes a header with every key in file order and the names of the
// parameters its template uses, so that C++ can check the keys it looks up.
// The dictionary is parsed strictly: a malformed file fails the build here
// rather than showing raw keys at run time.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Entry {
    std::string key;
    std::vector<std::string> parameters;
};

class Parser {
public:
    explicit Parser(std::string text)
        : m_text(std::move(text)) {}

    bool parse(std::vector<Entry>& entries) {
        skipSpace();
        if (!consume('{')) {
            return fail("expected '{'");
        }
        skipSpace();
        if (consume('}')) {
            return atEnd();
        }
        std::set<std::string> seen;
        for (;;) {
            std::string key;
            std::string value;
            skipSpace();
            if (!readString(key)) {
                return false;
            }
            skipSpace();
            if (!consume(':')) {
                return fail("expected ':' after \"" + key + "\"");
            }
            skipSpace();
            if (!readString(value)) {
                return false;
            }
            if (!isDottedKey(key)) {
                return fail("\"" + key + "\" is not a dotted key");
            }
            if (!seen.insert(key).second) {
                return fail("\"" + key + "\" appears twice");
            }
            entries.push_back({key, parameterNames(value)});
            skipSpace();
            if (consume('}')) {
                return atEnd();
            }
            if (!consume(',')) {
                return fail("expected ',' or '}' after \"" + key + "\"");
            }
        }
    }

    const std::string& error() const { return m_error; }

private:
    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    }

    static bool isDottedKey(const std::string& key) {
        bool segmentStart = true;
        for (char c : key) {
            if (c == '.') {
                if (segmentStart) {
                    return false;
                }
                segmentStart = true;
            } else if (isNameChar(c)) {
                segmentStart = false;
            } else {
                return false;
            }
        }
        return !segmentStart;
    }

    // Every name that follows an opening brace, in order of first use; the
    // template's own syntax after the name does not matter here.
    static std::vector<std::string> parameterNames(const std::string& text) {
        std::vector<std::string> names;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '{') {
                continue;
            }
            size_t end = i + 1;
            while (end < text.size() && isNameChar(text[end])) {
                ++end;
            }
            std::string name = text.substr(i + 1, end - i - 1);
            if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
                names.push_back(name);
            }
        }
        return names;
    }

    bool fail(const std::string& message) {
        size_t line = 1;
        for (size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
            line += m_text[i] == '\n' ? 1 : 0;
        }
        m_error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    void skipSpace() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\n' ||
                                         m_text[m_pos] == '\r' || m_text[m_pos] == '\t')) {
            ++m_pos;
        }
    }

    bool consume(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool atEnd() {
        skipSpace();
        return m_pos == m_text.size() || fail("unexpected text after the object");
    }

    static void appendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool readHex4(unsigned long& value) {
        if (m_pos + 4 > m_text.size()) {
            return fail("truncated \\u escape");
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned long>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned long>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned long>(c - 'A' + 10);
            } else {
                return fail("bad \\u escape");
            }
        }
        return true;
    }

    bool readString(std::string& out) {
        if (!consume('"')) {
            return fail("expected a string");
        }
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') {
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return fail("control character inside a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size()) {
                break;
            }
            switch (const char e = m_text[m_pos++]) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long cp = 0;
                if (!readHex4(cp)) {
                    return false;
                }
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned long low = 0;
                    if (!consume('\\') || !consume('u') || !readHex4(low) || low < 0xDC00 ||
                        low >= 0xE000) {
                        return fail("unpaired surrogate");
                    }
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return fail(std::string("unknown escape \\") + e);
            }
        }
        return fail("unterminated string");
    }

    std::string m_text;
    size_t m_pos = 0;
    std::string m_error;
};

bool readFile(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string header(const std::vector<Entry>& entries) {
    std::ostringstream out;
    out << "// Generated by parlevo-catalogue-keys from the English dictionary. Do not edit.\n"
        << "#pragma once\n\n"
        << "#include <array>\n#include <string_view>\n\n"
        << "namespace parlevo::catalogue {\n\n"
        << "struct CatalogueKey {\n"
        << "    std::string_view key;\n"
        << "    // Parameter names in order of first use, comma-separated; empty for plain texts.\n"
        << "    std::string_view parameters;\n"
        << "};\n\n"
        << "inline constexpr std::array<CatalogueKey, " << entries.size() << "> kCatalogueKeys{{\n";
    for (const auto& entry : entries) {
        std::string parameters;
        for (const auto& name : entry.parameters) {
            parameters += (parameters.empty() ? "" : ",") + name;
        }
        out << "    {\"" << entry.key << "\", \"" << parameters << "\"},\n";
    }
    out << "}};\n\n"
        << "constexpr bool isCatalogueKey(std::string_view key) {\n"
        << "    for (const auto& entry : kCatalogueKeys) {\n"
        << "        if (entry.key == key) {\n"
        << "            return true;\n"
        << "        }\n"
        << "    }\n"
        << "    return false;\n"
        << "}\n\n"
        << "} // namespace parlevo::catalogue\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: parlevo-catalogue-keys DICTIONARY.json OUTPUT.h\n");
        return 2;
    }
    std::string dictionary;
    if (!readFile(argv[1], dictionary)) {
        std::fprintf(stderr, "catalogue-keys: cannot read '%s'\n", argv[1]);
        return 1;
    }
    Parser parser(std::move(dictionary));
    std::vector<Entry> entries;
    if (!parser.parse(entries)) {
        std::fprintf(stderr, "catalogue-keys: %s: %s\n", argv[1], parser.error().c_str());
        return 1;
    }
    const std::string generated = header(entries);
    // Text-only edits leave the header untouched, so nothing that includes it rebuilds.
    std::string previous;
    if (readFile(argv[2], previous) && previous == generated) {
        return 0;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << generated;
    return out ? 0 : 1;
}
