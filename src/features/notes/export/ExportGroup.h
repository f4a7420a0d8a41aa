#pragma once

#include "core/text/ExportFile.h"

#include <QList>
#include <QString>

namespace vellis {

// One top-level folder of an export: a notebook's or a folder's files under its stored name.
struct ExportGroup {
    QString name;
    QList<ExportFile> files;
};

}  // namespace vellis
