#include "core/pipeline/models/ModelSigningKey.h"

namespace vellis {

QByteArray builtInModelSigningKey() {
    return QByteArray::fromBase64(QByteArrayLiteral(VELLIS_MODEL_SIGNING_PUBLIC_KEY));
}

}  // namespace vellis
