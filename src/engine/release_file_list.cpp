#include "engine/run_state.h"

FileNode::~FileNode() {
  // Detach each successor before its predecessor dies, so no destructor ever sees a chain.
  std::unique_ptr<FileNode> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

void ReleaseFileList(RunState& state) {
  std::unique_ptr<FileNode> node = std::move(state.FileListHead);
  while (node) node = std::move(node->Next);
}
