// The image fixtures of the catalog tests, built into this test program too.
#include "../../model/catalogs/ImageFixtures.cpp"
