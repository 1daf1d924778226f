#pragma once

#include <QObject>
#include <utility>

#include "toolkit/Application.h"

namespace toolkit {

// Connects a signal to a handler entered through TApplication::Guard, so that an error the
// handler raises ends up in the error box instead of the event loop. The connection ends with
// the context object.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, QObject* context,
                                       Handler handler) {
  return QObject::connect(sender, signal, context, [handler = std::move(handler)] {
    TApplication::Instance().Guard(handler);
  });
}

// The same for a handler that is a member function of the receiver, which is the context.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection GuardedConnect(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return GuardedConnect(sender, signal, receiver, [receiver, handler] { (receiver->*handler)(); });
}

}  // namespace toolkit
