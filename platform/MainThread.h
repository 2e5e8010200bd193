#pragma once

#include <QtGlobal>

// True on the thread of the application object; without one, on the thread of main().
bool isMainThread();

#define GM_ASSERT_MAIN_THREAD() Q_ASSERT_X(isMainThread(), Q_FUNC_INFO, "called off the main thread")
