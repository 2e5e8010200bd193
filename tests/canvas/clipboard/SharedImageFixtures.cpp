// The image fixtures of the model's tests, built into this program too.
#include "../../model/catalogs/ImageFixtures.cpp"
