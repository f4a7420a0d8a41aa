#pragma once

#include <QString>

namespace vellis {

// One file of a Markdown export.
struct ExportFile {
    QString path;  // relative, parts joined by "/", ending in ".md"
    QString content;

    bool operator==(const ExportFile&) const = default;
};

}  // namespace vellis
