#pragma once
#include <QStringList>
#include <string_view>

// The file dialog's filters from the table's form "Description|patterns|...||" (patterns
// separated by ";"), as Qt takes them: "Description (patterns)", one entry per pair.
// "*.*" means every file, as it does in the table's form, and becomes "*"; a
// description that already ends with its patterns in parentheses is not given them twice.
QStringList QtFileFilters(std::string_view filter);
