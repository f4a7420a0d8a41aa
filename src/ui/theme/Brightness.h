#pragma once

namespace vellis {

enum class Brightness { Light, Dark };

}  // namespace vellis
