#pragma once

class QFrame;

// The thin sunken rule that parts an inspector's groups of rows.
QFrame *inspectorDivider();
