#pragma once

class QLabel;

// Makes the label one of the inspectors' captions (group titles, hints): the secondary
// colour at 0.85 of its size. Answers the label.
QLabel *asInspectorCaption(QLabel *label);
