#pragma once
#include <QString>

// The program's version block: product name and version, its description and the
// maker's notice, as the About box shows them. One translation only (English); the
// values do not follow the user-interface language.
inline constexpr const char* kProductVersion = "1.0.0.7";

// Sets out to the version block's value for key ("ProductVersion", "LegalCopyright",
// ...); leaves out as it was when the block has no such value.
void GetVersionValue(const QString& key, QString& out);
