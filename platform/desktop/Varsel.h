#pragma once
// A desktop notification (freedesktop Notifications on the session bus) when
// a file is finished; where no notification service runs, nothing happens.

#include <QString>
#include <functional>

namespace vmt::Skrivebord {

// Shows overskrift and tekst; a click on it (its default action) calls vedKlikk.
void varsle(const QString& overskrift, const QString& tekst, const QString& skrivebordsId,
            const std::function<void()>& vedKlikk);

} // namespace vmt::Skrivebord
