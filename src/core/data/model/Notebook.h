#pragma once

#include <QString>

namespace vellis {

struct Notebook {
    QString id;
    QString name;
    int noteCount = 0;      // the notes its list shows
    double position = 0.0;  // 0 for notebooks read from the trash

    bool operator==(const Notebook&) const = default;
};

}  // namespace vellis
