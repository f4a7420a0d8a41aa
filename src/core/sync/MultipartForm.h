#pragma once

#include <QByteArray>
#include <QString>

#include <QList>
#include <QPair>

#include <memory>

class QFile;
class QHttpMultiPart;

namespace vellis {

// A multipart/form-data body of one text field and one file part. The file must be open; it is
// streamed into the request, never read whole.
std::unique_ptr<QHttpMultiPart> formWithFile(const QByteArray& fieldName, const QString& fieldValue,
                                             const QByteArray& fileFieldName, std::unique_ptr<QFile> file);

// The same with several text fields, written in the order given, before the file part.
std::unique_ptr<QHttpMultiPart> formWithFields(const QList<QPair<QByteArray, QString>>& fields,
                                               const QByteArray& fileFieldName, std::unique_ptr<QFile> file);

// A file name fit for a quoted header parameter: '"', CR and LF are percent-encoded as browsers
// do, so a name cannot end the parameter or start a header of its own.
QByteArray quotedFileName(const QString& fileName);

}  // namespace vellis
