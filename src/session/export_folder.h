#pragma once

#include <QString>

namespace tabulon {

// The folder exports go to when none is given, made when it is missing.
// An installed program (IsInstalledProgram) always exports into
// "Tabulonconverter/export" in the user's documents folder (`documentsDir`;
// empty: the system's), whoever runs it, root too. Any other program (the
// portable zip, a self-built one) exports into the folder `export` beside
// itself when it is there or can be made there and takes a new file;
// otherwise into the one in the documents folder; when neither can be made,
// into the one beside the program: the export then says what is wrong.
[[nodiscard]] QString MakeExportFolder(const QString& appDir, const QString& documentsDir = {});

// Whether the program in `appDir` was installed by the Windows installer or
// the Debian package: they leave a mark, "tabulonconverter-installiert"
// beside the programs (Windows) or in ../share/tabulonconverter (Linux).
[[nodiscard]] bool IsInstalledProgram(const QString& appDir);

} // namespace tabulon
