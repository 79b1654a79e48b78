#include "resources/Resource_Retired.h"

#include <vector>

namespace {
std::vector<std::shared_ptr<void>>& Retired() {
  static std::vector<std::shared_ptr<void>> retired;
  return retired;
}
}  // namespace

void RetireLater(std::shared_ptr<void> resource) {
  if (resource) Retired().push_back(std::move(resource));
}

void FreeRetiredResources() {
  // Taken out first, so that the list is whole and empty while the
  // resources' destructors run.
  std::vector<std::shared_ptr<void>> freeing;
  freeing.swap(Retired());
}
