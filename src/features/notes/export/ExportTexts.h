#pragma once

// The export's own texts, byte for byte.
namespace vellis::exporttexts {

inline constexpr const char* exportNotebooks = "Export notebooks";
inline constexpr const char* exportFolder = "Export folder";
inline constexpr const char* format = "Format";
inline constexpr const char* files = "Files";
inline constexpr const char* archive = "Archive";
inline constexpr const char* notebooksFilesDescription =
    "A folder of Markdown files for each notebook. Best for opening in other apps.";
inline constexpr const char* notebooksArchiveDescription =
    "One vellis-notebooks.zip you can share. Best for emailing or moving between devices.";
inline constexpr const char* folderFilesDescription =
    "A folder of Markdown files. Best for opening in other apps.";
inline constexpr const char* folderArchiveDescription =
    "One .zip you can share. Best for emailing or moving between devices.";
inline constexpr const char* folderLineOpen = "“";
inline constexpr const char* folderLineClose = "” and everything inside it.";
inline constexpr const char* exportButton = "Export";
inline constexpr const char* exportNotebook = "Export %1 notebook";
inline constexpr const char* exportNotebooksCount = "Export %1 notebooks";

inline constexpr const char* noNotebooks = "No notebooks to export.";
inline constexpr const char* notebooksEmpty = "Nothing to export — the selected notebooks are empty.";
inline constexpr const char* folderEmpty = "Nothing to export — this folder is empty.";
inline constexpr const char* exporting = "Exporting…";
inline constexpr const char* preparingArchive = "Preparing archive…";
inline constexpr const char* exportedOne = "Exported %1 note to “%2”.";
inline constexpr const char* exportedMany = "Exported %1 notes to “%2”.";
inline constexpr const char* saved = "Saved %1.";
inline constexpr const char* pickerFailed = "Could not open the folder picker.\n";
inline constexpr const char* exportFailed = "Could not finish the export.\n";
inline constexpr const char* archiveFailed = "Could not create the archive.\n";

inline constexpr const char* defaultArchiveName = "vellis-notebooks.zip";

}  // namespace vellis::exporttexts
