// Placeholder: the pooled manager's allocation operators replace this file.
