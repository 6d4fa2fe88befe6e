import type { MutableRefObject } from "react";

export interface SearchScreenProps {
  query: string;
  onQuery: (query: string) => void;
  searchInput: MutableRefObject<HTMLInputElement | null>;
  onOpenSettings: () => void;
}

export function SearchScreen({ searchInput }: SearchScreenProps) {
  return <input ref={searchInput} type="search" placeholder="Search files..." />;
}
