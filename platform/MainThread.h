#pragma once

#include <QtGlobal>

// True on the thread of the application object (or when there is none yet).
bool isMainThread();

#define GM_ASSERT_MAIN_THREAD() Q_ASSERT_X(isMainThread(), Q_FUNC_INFO, "called off the main thread")
