#include "core/sync/MultipartForm.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>

namespace vellis {

QByteArray quotedFileName(const QString& fileName) {
    QByteArray name = fileName.toUtf8();
    name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + name + '"';
}

std::unique_ptr<QHttpMultiPart> formWithFile(const QByteArray& fieldName, const QString& fieldValue,
                                             const QByteArray& fileFieldName, std::unique_ptr<QFile> file) {
    return formWithFields({{fieldName, fieldValue}}, fileFieldName, std::move(file));
}

std::unique_ptr<QHttpMultiPart> formWithFields(const QList<QPair<QByteArray, QString>>& fields,
                                               const QByteArray& fileFieldName, std::unique_ptr<QFile> file) {
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);

    for (const auto& [fieldName, fieldValue] : fields) {
        QHttpPart field;
        field.setRawHeader("Content-Disposition", "form-data; name=\"" + fieldName + '"');
        field.setBody(fieldValue.toUtf8());
        form->append(field);
    }

    // Raw headers: Qt would write a QString header value as Latin-1 and lose other names.
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=\"" + fileFieldName + "\"; filename=" +
                                                     quotedFileName(QFileInfo(*file).fileName()));
    filePart.setRawHeader("Content-Type", "application/octet-stream");
    QFile* device = file.release();
    device->setParent(form.get());
    filePart.setBodyDevice(device);
    form->append(filePart);
    return form;
}

}  // namespace vellis
