#pragma once

#include <QString>

namespace devservice {

class JsonBody;

// A trimmed display name of 1 to maxLength characters, or 400 with `code`.
QString requireName(const JsonBody& body, const QString& field, int maxLength, const QString& code);
// A limit query value in [1, max], `fallback` when absent, 400 otherwise.
int queryLimit(const QString& text, int fallback, int max, const QString& code, int min = 1);
// 403 for managing a role, or a member's roles or rules, not below one's own top role.
[[noreturn]] void roleHierarchyViolation();

} // namespace devservice
