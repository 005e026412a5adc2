// "Add a deadline", as the pages other than Deadlines open it.
export { DeadlineDialog as AddDeadlineDialog } from './DeadlineDialog';
