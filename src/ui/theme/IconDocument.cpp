#include "ui/theme/IconDocument.h"

namespace vellis {

QString iconDocument(double strokeWidth, const QString& body) {
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
               "stroke=\"currentColor\" stroke-width=\"%1\" stroke-linecap=\"round\" "
               "stroke-linejoin=\"round\">%2</svg>")
        .arg(QString::number(strokeWidth, 'g', 15), body);
}

}  // namespace vellis
