#pragma once
// Handing work from a worker thread to the GUI thread. The window layer registers a
// poster that queues a call to run on the GUI thread (Qt: a queued invocation on the
// application object); without one, RunOnGuiThread runs the call on the calling
// thread itself.
#include <functional>

namespace kv {

using GuiCall = std::function<void()>;
using GuiPoster = std::function<void(GuiCall)>;

// Registers the poster (an empty function removes it). The poster must not run the
// call before it returns when called from a worker thread.
void SetGuiPoster(GuiPoster poster);
bool HasGuiPoster();
// Queues the call for the GUI thread, or runs it at once without a poster.
void PostToGuiThread(GuiCall call);
// Queues the call for the GUI thread; without a poster it drops the call and answers
// false (for workers whose calls must never run on their own thread).
bool TryPostToGuiThread(GuiCall call);

}  // namespace kv
