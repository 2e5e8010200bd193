/*
 * Returns the registry that CanvasServices holds at the moment of the call.
 */
#include "canvas/ports/ActiveViewModelProviding.h"

#include "canvas/CanvasServices.h"

std::shared_ptr<ActiveViewModelProviding> ActiveViewModelProviding::shared()
{
    return CanvasServices::current().activeViewModels;
}
