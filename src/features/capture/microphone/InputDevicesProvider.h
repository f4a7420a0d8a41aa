#pragma once

#include "base/framework/Provider.h"
#include "platform/recorder/AudioRecorder.h"

#include <QList>

namespace vellis {

// Makes the microphone recorders: Qt Multimedia's; tests put a scripted one in its place.
extern const Provider<AudioRecorderFactory> audioRecorderFactoryProvider;

// The input devices, read through a recorder made for the purpose and disposed at once. A list
// that cannot be read is empty. Whoever shows it invalidates it when done, so the next look
// reads the devices afresh.
extern const AsyncProvider<QList<InputDevice>> inputDevicesProvider;

}  // namespace vellis
